/*
 * Saves a shown frame as an indexed PNG named after its part and time, plus an enlarged copy when
 * the scale is above 1. A failed write throws, so a failure on the copy leaves the first file in
 * place.
 */
#include "host/player/screenshot.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "host/capture/png_frames.h"
#include "host/capture/sink_error.h"

namespace host::player {

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  // Closing is checked too, since buffered bytes may fail to be written only then; release() keeps
  // the deleter from closing the file twice.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fclose(f.release()) != 0)
    throw SinkError("cannot write " + path.string());
}

}  // namespace

std::string ScreenshotName(const std::string& part, std::int64_t retrace) {
  // Cut down to whole milliseconds: 12345 becomes "-12.345s".
  const std::int64_t ms = pc::RetraceMicroseconds(retrace) / 1000;
  char text[64];
  std::snprintf(text, sizeof text, "-%lld.%03llds", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return part + text;
}

std::filesystem::path SaveScreenshot(const ShownFrame& frame, const std::string& part, int scale,
                                     const std::filesystem::path& dir) {
  const pc::RgbPalette rgb = pc::ExpandDac(frame.dac);
  const std::string name = ScreenshotName(part, frame.retrace);
  const std::filesystem::path small = dir / (name + ".png");
  WriteFile(small, EncodeIndexedPng(frame.pixels, pc::kScreenWidth, pc::kScreenHeight, rgb));
  if (scale > 1) {
    const int w = pc::kScreenWidth * scale, h = pc::kScreenHeight * scale;
    std::vector<std::uint8_t> big(static_cast<std::size_t>(w) * h);
    // Palette indices are repeated, not blended: at scale 3, columns 0 to 2 all read source column
    // 0.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        big[static_cast<std::size_t>(y) * w + x] = frame.pixels[(y / scale) * pc::kScreenWidth + x / scale];
    WriteFile(dir / (name + "-x" + std::to_string(scale) + ".png"), EncodeIndexedPng(big, w, h, rgb));
  }
  return small;
}

}  // namespace host::player
