// The generator's pictures as 256-colour PCX files; the header also carries the palette's
// first sixteen colours, for older readers that look there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "image.h"

namespace pictures {

// The whole file: header, every scan line encoded on its own, marker, palette.
// The image's width must be even (PCX scan lines hold an even number of bytes) and at most
// 65534; std::invalid_argument otherwise.
std::vector<std::uint8_t> EncodePcx(const IndexedImage& image);

// Writes EncodePcx(image) to path; throws std::runtime_error if the file cannot be written.
void WritePcx(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace pictures
