// Writes 256-colour PCX pictures (version 5, run-length encoded, one 8-bit plane, palette of
// 8-bit components after a 0x0C marker at the end of the file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "image.h"

namespace pictures {

inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxPaletteMarker = 0x0C;
inline constexpr int kPcxMaxRun = 63;

// The run-length code of one scan line: runs never reach past the line's end, are at most 63
// long, and a value of 0xC0 or above is always written as a run (even of one), since a bare byte
// in that range would be read as a count.
std::vector<std::uint8_t> EncodePcxLine(const std::uint8_t* line, int length);

// The whole file: header, every scan line encoded on its own, marker, palette.
// The image's width must be even (PCX scan lines hold an even number of bytes) and at most 65534.
std::vector<std::uint8_t> EncodePcx(const IndexedImage& image);

// Writes EncodePcx(image) to path; throws std::runtime_error if the file cannot be written.
void WritePcx(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace pictures
