// Writes every displayed frame as DIR/NNNNNN.png: 320 x 240, 8-bit paletted, the palette
// the DAC held at the frame (6-bit components v written as (v << 2) | (v >> 4)).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "pc/frame.h"

namespace host {

// Encodes a paletted picture as PNG. Throws SinkError when libpng fails.
std::vector<std::uint8_t> EncodeIndexedPng(std::span<const std::uint8_t> pixels, int width, int height,
                                           const pc::RgbPalette& palette);

// The file name of frame `index` in a frames folder: NNNNNN.png.
std::string FrameFileName(std::int64_t index);

// Makes the frames' folder `dir` when it is not there (never the folders above it: see
// output_folder.h); throws SinkError naming it when it cannot, or when it is not a folder.
void MakeFramesFolder(const std::filesystem::path& dir);

class PngFrameSink final : public Capture {
 public:
  // Creates the folder if needed; throws SinkError when it cannot be made.
  explicit PngFrameSink(std::filesystem::path dir);
  void OnFrame(const pc::Frame& frame) override;

 private:
  std::filesystem::path dir_;
};

}  // namespace host
