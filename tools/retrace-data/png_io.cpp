/*
 * Reads and writes PNG pictures in memory through libpng. Each public function owns the vectors
 * and the ErrorSink and hands them to an inner function that makes the libpng calls, so that an
 * error's longjmp lands in the inner frame and the outer one throws a DataError. Reading leaves
 * paletted pixels as indexes and brings other kinds to four bytes a pixel, which ReadPng then lays
 * over black.
 */
#include "tools/retrace-data/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace rdata {

namespace {

// libpng reports errors by longjmp; the message is kept here and thrown as a DataError
// once control is back in C++ frames.
struct ErrorSink {
  // Starts empty and has a fixed size, so noting a message allocates nothing; OnError cuts longer
  // text to fit.
  char message[256] = "";
};

// libpng requires that an error handler does not return, so this one ends in a jump to the setjmp
// of ReadPngInto or EncodeInto.
void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; without this handler libpng would print them to stderr.
void OnWarning(png_structp, png_const_charp) {}

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // pos never passes the end, so the subtraction cannot wrap, whereas pos + length could.
  // png_error does not return, so the copy below runs only when enough bytes are left.
  if (length > source->bytes.size() - source->pos) png_error(png, "the file ends early");
  std::memcpy(data, source->bytes.data() + source->pos, length);
  source->pos += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// All libpng work of a read; returns false with sink.message set on an error. Only
// plain data lives in this frame, so libpng's longjmp skips no destructor.
bool ReadPngInto(std::span<const std::uint8_t> bytes, int max_width, int max_height, PngPicture& picture,
                 std::vector<std::uint8_t>& rows, ErrorSink& sink, bool& too_large) {
  Source source{bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) {
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // An error in the libpng calls below comes back here as a second, nonzero return of setjmp, and
  // shares the cleanup with a failed info struct. png and info are not changed between setjmp and
  // such a jump, so their values are still defined.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadFromMemory);
  png_read_info(png, info);
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  // The size is already stored in picture when this returns true, so the caller can see how large
  // the refused picture is. No row memory has been allocated yet.
  if (width > static_cast<png_uint_32>(max_width) || height > static_cast<png_uint_32>(max_height)) {
    too_large = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  const int colour_type = png_get_color_type(png, info);
  picture.paletted = colour_type == PNG_COLOR_TYPE_PALETTE;
  // Transparency is either a tRNS chunk or an alpha channel. For a paletted picture only this flag
  // records it; the palette's colours stay as stored.
  picture.had_transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0 || (colour_type & PNG_COLOR_MASK_ALPHA) != 0;
  if (picture.paletted) {
    png_set_packing(png);  // 1, 2 and 4-bit indexes to one byte each
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    for (int i = 0; i < count; i++) picture.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
  } else {
    // Together these four bring grey, colour, 16-bit and transparent pictures to red, green, blue,
    // alpha of 8 bits each. ReadPng steps through rows four bytes at a time and depends on it.
    png_set_strip_16(png);
    png_set_expand(png);  // low-depth grey to 8 bits, a tRNS colour to alpha
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte where the picture has none.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  // Gives 7 passes for an interlaced picture and 1 otherwise. It has to come before
  // png_read_update_info, as do the conversions above, so that the row size below counts them.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  rows.assign(row_bytes * height, 0);
  for (int pass = 0; pass < passes; pass++) {
    // Each pass fills in more pixels of the same rows, so the buffer must hold the whole picture
    // and keep its contents between passes.
    for (png_uint_32 y = 0; y < height; y++) png_read_row(png, rows.data() + y * row_bytes, nullptr);
  }
  // Reads on to the closing chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngPicture ReadPng(std::span<const std::uint8_t> bytes, int max_width, int max_height) {
  // Only looks at the signature; libpng reads the same 8 bytes again, as Source starts at position
  // 0.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw DataError("not a PNG file");
  PngPicture picture;
  std::vector<std::uint8_t> rows;
  ErrorSink sink;
  bool too_large = false;
  if (!ReadPngInto(bytes, max_width, max_height, picture, rows, sink, too_large)) {
    throw DataError(std::string("cannot read the PNG: ") + sink.message);
  }
  if (too_large) return picture;  // the caller refuses it by its size
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (picture.paletted) {
    picture.indexes = std::move(rows);
    // After this check callers may use each index on the palette directly: with 16 entries, an
    // index of 16 refuses the whole picture.
    for (std::uint8_t index : picture.indexes) {
      if (index >= picture.palette.size()) {
        throw DataError("a pixel uses palette entry " + std::to_string(index) + ", but the palette has only " +
                        std::to_string(picture.palette.size()) + " entries");
      }
    }
    return picture;
  }
  picture.rgb.resize(pixels * 3);
  for (std::size_t i = 0; i < pixels; i++) {
    const unsigned alpha = rows[4 * i + 3];
    // Rounded to nearest: 100 at alpha 51 gives 5227 / 255, which is 20.
    for (int k = 0; k < 3; k++) picture.rgb[3 * i + k] = static_cast<std::uint8_t>((rows[4 * i + k] * alpha + 127) / 255);
  }
  return picture;
}

namespace {

// The counterpart of ReadPngInto with the same error path. It reads width * height bytes from
// indexes and 768 from palette without knowing their lengths, so the caller must supply that many.
bool EncodeInto(int width, int height, const std::uint8_t* indexes, const std::uint8_t* palette,
                std::vector<std::uint8_t>& out, ErrorSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color entries[256];
  for (int i = 0; i < 256; i++) entries[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  png_set_PLTE(png, info, entries, 256);
  png_write_info(png, info);
  // Without interlacing one pass from top to bottom is enough, and the rows lie end to end with no
  // padding.
  for (int y = 0; y < height; y++) png_write_row(png, indexes + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(int width, int height, std::span<const std::uint8_t> indexes,
                                           std::span<const std::uint8_t, 768> palette) {
  std::vector<std::uint8_t> out;
  ErrorSink sink;
  if (!EncodeInto(width, height, indexes.data(), palette.data(), out, sink)) {
    throw DataError(std::string("cannot encode the PNG: ") + sink.message);
  }
  return out;
}

}  // namespace rdata
