// Pictures of the common formats (PNG, JPEG, WebP, BMP, GIF, TIFF and the other still
// picture formats FFmpeg decodes) read from their bytes, and scaled.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_picture.h"

namespace rdata {

// The first picture of the file (a GIF's first frame): a paletted one as it is, others
// as red, green, blue laid over black; a photo turned upright as its EXIF orientation says. The bytes are handed to the
// decoders from memory: nothing in them can make the library open another file or a
// network address. DataError for what is not a picture it can read, or one larger than
// 16384 x 16384.
SourcePicture DecodeImage(std::span<const std::uint8_t> bytes);

// Red, green, blue scaled to the given size with a Lanczos filter.
std::vector<std::uint8_t> ScaleRgb(std::span<const std::uint8_t> rgb, int width, int height, int to_width, int to_height);

}  // namespace rdata
