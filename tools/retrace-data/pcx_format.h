// Pictures of the opening show (.pcx): 256-colour PCX of version 5, 320 x 200 pixels, one
// 8-bit plane of 320 bytes a line, run-length encoded, then the byte 0x0C and a palette of
// 256 red, green, blue triples of 8 bits at the very end of the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/retrace-data/findings.h"

namespace rdata {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr std::size_t kPicturePixels = 64000;
inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::size_t kPcxPaletteSize = 768;

struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kPicturePixels);  // row by row
  std::array<std::uint8_t, kPcxPaletteSize> palette{};                           // 8-bit components
};

struct PcxReading {
  Picture picture;  // the pixels and palette as the show reads them
  Findings findings;
  bool usable = false;  // a 320 x 200 picture whose pixels and palette are all there
};

// Checks the header, decodes the pixel data (noting zero-length runs, runs across a scan
// line or past the picture's end, data that ends early, bytes left over) and finds the
// palette and its 0x0C marker.
PcxReading ReadPcx(std::span<const std::uint8_t> bytes);

// The file's bytes: each scan line encoded on its own, runs of up to 63.
std::vector<std::uint8_t> EncodePcx(const Picture& picture);

}  // namespace rdata
