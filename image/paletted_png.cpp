/*
 * Encodes palette indexes as a PNG held in a byte vector. The public function checks the size,
 * builds the colour table and owns the libpng structures; a helper makes the calls that write, and
 * a callback appends their output to the vector. Failures inside libpng come back as false and are
 * thrown only after the structures are freed.
 */
#include "image/paletted_png.h"

#include <png.h>

namespace image {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but given a null callback libpng would install its stdio one, which takes
// the vector for a FILE.
void NoFlush(png_structp) {}

// Runs the libpng calls; kept free of objects with destructors because libpng reports
// errors by longjmp.
bool EncodeWithLibpng(png_structp png, png_infop info, std::vector<std::uint8_t>* out, const std::uint8_t* pixels,
                      int width, int height, const png_color* colours, const PngOptions& options) {
  // Must precede the other calls: a libpng error jumps back here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  // Level 0 is a real setting (no compression), so only negative values keep the default.
  if (options.compression_level >= 0) png_set_compression_level(png, options.compression_level);
  if (options.unfiltered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * width);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(std::span<const std::uint8_t> pixels, int width, int height,
                                           std::span<const std::uint8_t, 768> palette, const PngOptions& options) {
  // Signs are tested first, since a negative size cast to size_t would turn huge.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::runtime_error("a PNG needs a pixel for every place of its size");
  }
  png_color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("cannot start the PNG encoder");
  png_infop info = png_create_info_struct(png);
  const bool ok = info && EncodeWithLibpng(png, info, &out, pixels.data(), width, height, colours, options);
  // Runs on success and failure alike; `info` may be null here.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) throw std::runtime_error("the PNG encoder failed");
  return out;
}

}  // namespace image
