/*
 * Turns each displayed frame into a paletted PNG and stores it as its own numbered file in one
 * folder. The sink makes that folder when constructed, so OnFrame can assume it was there;
 * encoding and file errors leave as SinkError.
 */
#include "host/capture/png_frames.h"

#include <array>
#include <cstdio>
#include <memory>

#include "host/capture/output_file.h"
#include "image/paletted_png.h"
#include "host/capture/sink_error.h"

namespace host {

std::vector<std::uint8_t> EncodeIndexedPng(std::span<const std::uint8_t> pixels, int width, int height,
                                           const pc::RgbPalette& palette) {
  // Three bytes for each of 256 entries, in r, g, b order: entry 2 fills bytes 6 to 8.
  std::array<std::uint8_t, 768> rgb;
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = palette[i].r;
    rgb[3 * i + 1] = palette[i].g;
    rgb[3 * i + 2] = palette[i].b;
  }
  try {
    return image::EncodeIndexedPng(pixels, width, height, rgb, {3, true});
  } catch (const std::runtime_error& e) {
    throw SinkError(e.what());
  }
}

std::string FrameFileName(std::int64_t index) {
  // Six digits is a minimum, so names sort by frame up to 999999: 42 gives "000042.png", 1000000
  // gives "1000000.png".
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(index));
  return name;
}

void MakeFramesFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  // create_directory also returns false for a folder already there, hence the second test.
  if (std::filesystem::create_directory(dir, ec) || std::filesystem::is_directory(dir)) return;
  if (std::filesystem::exists(dir)) throw SinkError("cannot write the frames into " + dir.string() + ": it is not a folder");
  throw SinkError("cannot make the frames folder " + dir.string() + (ec ? ": " + ec.message() : ""));
}

PngFrameSink::PngFrameSink(std::filesystem::path dir) : dir_(std::move(dir)) { MakeFramesFolder(dir_); }

void PngFrameSink::OnFrame(const pc::Frame& frame) {
  const std::vector<std::uint8_t> png = EncodeIndexedPng(frame.pixels, pc::kScreenWidth, pc::kScreenHeight, *frame.rgb);
  // Written beside its name and renamed when whole: no reader ever sees half a picture.
  OutputFile file((dir_ / FrameFileName(frame.index)).string(), "the frame", OutputFile::OnFailure::kDiscard);
  file.Write(png);
  file.Commit();
}

}  // namespace host
