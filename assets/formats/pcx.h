// Pictures of the opening show (.pcx): 256-colour PCX of version 5, 320 x 200 pixels, one
// 8-bit plane of 320 bytes a line, run-length encoded, then the byte 0x0C and a palette of
// 256 red, green, blue triples of 8 bits at the very end of the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/formats/findings.h"

namespace formats {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr std::size_t kPicturePixels = 64000;
inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::size_t kPcxPaletteSize = 768;
inline constexpr std::uint8_t kPcxPaletteMarker = 0x0C;
inline constexpr int kPcxMaxRun = 63;

// The show's pictures are 320 x 200; the encoder also writes other sizes of even width.
struct Picture {
  int width = kPictureWidth;
  int height = kPictureHeight;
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

// The run-length code of one scan line: runs never reach past the line's end, are at most
// 63 long, and a value of 0xC0 or above is always written as a run (even of one), since a
// bare byte in that range would be read as a count.
std::vector<std::uint8_t> EncodePcxLine(const std::uint8_t* line, int length);

// Header fields that readers of 256-colour pictures pass over; writers fill them or leave
// them zero.
struct PcxHeaderExtras {
  bool first_16_colours = false;  // bytes 16-63: the palette's first 16 colours, for older readers
  bool screen_size = false;       // bytes 70-73: the screen the picture was made for, its own size
};

// The whole file: header, every scan line encoded on its own, marker, palette.
// std::invalid_argument for a picture of odd width, wider than 65534 or taller than 65536,
// or whose pixels do not match its size.
std::vector<std::uint8_t> EncodePcx(const Picture& picture, const PcxHeaderExtras& extras);

}  // namespace formats
