#include "host/png_sink.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "host/output_file.h"
#include "host/sink_error.h"

namespace host {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Runs the libpng calls; kept free of objects with destructors because libpng reports
// errors by longjmp.
bool EncodeWithLibpng(png_structp png, png_infop info, std::vector<std::uint8_t>* out, const std::uint8_t* pixels,
                      int width, int height, const png_color* colours) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * width);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(std::span<const std::uint8_t> pixels, int width, int height,
                                           const pc::RgbPalette& palette) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw SinkError("cannot start the PNG encoder");
  png_infop info = png_create_info_struct(png);
  const bool ok = info && EncodeWithLibpng(png, info, &out, pixels.data(), width, height, colours);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) throw SinkError("the PNG encoder failed");
  return out;
}

PngFrameSink::PngFrameSink(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec || !std::filesystem::is_directory(dir_))
    throw SinkError("cannot create the frames folder " + dir_.string() + (ec ? ": " + ec.message() : ""));
}

void PngFrameSink::OnFrame(const pc::Frame& frame) {
  const std::vector<std::uint8_t> png = EncodeIndexedPng(frame.pixels, pc::kScreenWidth, pc::kScreenHeight, *frame.rgb);
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(frame.index));
  // Written beside its name and renamed when whole: no reader ever sees half a picture.
  OutputFile file((dir_ / name).string(), "the frame", OutputFile::OnFailure::kDiscard);
  file.Write(png);
  file.Commit();
}

}  // namespace host
