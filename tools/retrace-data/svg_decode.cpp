/*
 * Tells from a file's first bytes whether it is an SVG document, and draws one into an opaque red,
 * green, blue picture. Decoding goes from the bytes to a librsvg handle, then a pixel size, then a
 * Cairo surface, whose pixels are at last copied out. Failures leave as exceptions, so the handle,
 * surface and context are held by owners that free them on every path.
 */
#include "tools/retrace-data/svg_decode.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "tools/retrace-data/formats.h"

namespace rdata {

namespace {

constexpr int kLargest = 16384;

struct GObjectFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

[[noreturn]] void NotADrawing(const std::string& why) { throw DataError("cannot read the SVG drawing: " + why); }

// Takes ownership of the error: the message is copied before the error is freed, so callers must
// not use the pointer again. A null error gives a general message.
std::string Taken(GError* error) {
  std::string why = error != nullptr && error->message != nullptr ? error->message : "librsvg cannot read it";
  if (error != nullptr) g_error_free(error);
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  return why;
}

// The drawing's size in pixels: its width and height, or else its viewBox's.
std::pair<int, int> DrawingSize(RsvgHandle* handle) {
  double width = 0, height = 0;
  // This fails when the width and height can't be turned into pixels by themselves, as with
  // percentages; the viewBox's units then count as pixels.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean has_width = FALSE, has_height = FALSE, has_box = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_box, &box);
    if (!has_box) NotADrawing("it gives no size in pixels (a width and height, or a viewBox)");
    width = box.width;
    height = box.height;
  }
  // Written as a negated test so that NaN is refused too. 0.5 is the least size that rounds to a
  // whole pixel.
  if (!(width >= 0.5 && height >= 0.5)) NotADrawing("it has no size");
  // Compared before rounding, so 16384.4 is refused, and the casts to int below can't overflow.
  if (width > kLargest || height > kLargest) {
    throw DataError("the drawing is " + std::to_string(std::lround(width)) + " x " + std::to_string(std::lround(height)) +
                    ", larger than the 16384 x 16384 the tool reads");
  }
  return {std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(height)))};
}

}  // namespace

bool LooksLikeSvg(std::span<const std::uint8_t> bytes) {
  // A prolog that runs past the first 4096 bytes gives false.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Past the prolog: the XML declaration, comments, a doctype, white space.
  while (true) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    if (text.starts_with("<svg")) return true;
    // The comment test must come before the plain "<!" one, which would match a comment too and
    // end it at the first ">" inside it.
    const char* end = text.starts_with("<?") ? "?>" : text.starts_with("<!--") ? "-->" : text.starts_with("<!") ? ">" : nullptr;
    if (end == nullptr) return false;
    const std::size_t after = text.find(end);
    if (after == std::string_view::npos) return false;
    text.remove_prefix(after + std::string_view(end).size());
  }
}

SourcePicture DecodeSvg(std::span<const std::uint8_t> bytes) {
  // From memory, with no base file: librsvg then resolves no reference to another file.
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectFree> handle(rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error));
  if (!handle) NotADrawing(Taken(error));
  const auto [w, h] = DrawingSize(handle.get());
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // Cairo reports failure through the surface's status, not by a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
  {
    std::unique_ptr<cairo_t, ContextFree> context(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, double(w), double(h)};
    // The viewport is the rounded size: a drawing 100.4 wide is fitted to 100 pixels.
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error)) NotADrawing(Taken(error));
  }
  // Cairo requires a flush before its pixels are read directly.
  cairo_surface_flush(surface.get());
  SourcePicture picture;
  picture.width = w;
  picture.height = h;
  picture.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < h; y++) {
    // The stride is in bytes and is Cairo's choice, so rows are stepped by it rather than by w *
    // 4.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; x++) {
      // Premultiplied by alpha: the colour as laid over black already.
      const std::uint32_t argb = row[x];
      // Each pixel is one native-endian word with alpha on top: 0x80400000 gives 64, 0, 0 and
      // marks transparency.
      if ((argb >> 24) != 0xFF) picture.had_transparency = true;
      std::uint8_t* out = &picture.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      out[0] = static_cast<std::uint8_t>(argb >> 16);
      out[1] = static_cast<std::uint8_t>(argb >> 8);
      out[2] = static_cast<std::uint8_t>(argb);
    }
  }
  return picture;
}

}  // namespace rdata
