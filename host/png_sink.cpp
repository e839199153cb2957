/*
 * Turns each 256-colour frame into a PNG file of its own in one folder. The constructor prepares
 * the folder, and OnFrame encodes, writes and closes a file before it returns, so no work is left
 * for the end of a run. Encoder errors and failed writes are reported as SinkError.
 */
#include "host/png_sink.h"

#include <array>
#include <cstdio>
#include <memory>

#include "host/png_writer.h"
#include "host/sink_error.h"

namespace host {

std::vector<std::uint8_t> EncodeIndexedPng(std::span<const std::uint8_t> pixels, int width, int height,
                                           const pc::RgbPalette& palette) {
  std::array<std::uint8_t, 768> rgb;
  for (int i = 0; i < 256; ++i) {
    // Entry i fills bytes 3i to 3i + 2: entry 2 takes 6, 7 and 8, and entry 255 ends at 767.
    rgb[3 * i] = palette[i].r;
    rgb[3 * i + 1] = palette[i].g;
    rgb[3 * i + 2] = palette[i].b;
  }
  try {
    return png_writer::EncodeIndexedPng(pixels, width, height, rgb, {3, true});
  } catch (const std::runtime_error& e) {
    throw SinkError(e.what());
  }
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
  // Zero padding makes names sort in frame order up to index 999999: index 42 gives 000042.png.
  // Larger indexes get longer names, which still fit the buffer.
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(frame.index));
  const std::filesystem::path path = dir_ / name;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) throw SinkError("cannot write " + path.string());
  const bool written = std::fwrite(png.data(), 1, png.size(), f.get()) == png.size();
  // Buffered data may reach the disk only at the close, so its result counts as much as that of
  // fwrite. The file is closed even after a short write.
  const bool closed = std::fclose(f.release()) == 0;
  if (!written || !closed) throw SinkError("cannot write " + path.string() + " (disk full?)");
}

}  // namespace host
