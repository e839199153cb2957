// SVG drawings drawn into pictures by librsvg, at the drawing's own size.
#pragma once

#include <cstdint>
#include <span>

#include "tools/retrace-data/source_picture.h"

namespace rdata {

// True for bytes that start as an SVG document does (an XML declaration, comments or a
// doctype, then an <svg> element).
bool LooksLikeSvg(std::span<const std::uint8_t> bytes);

// The drawing at its own size (its width and height, or its viewBox's), its transparent
// parts laid over black. It is read from the bytes alone: nothing it names outside itself
// (another file, a network address) is loaded. DataError for a drawing librsvg cannot
// read, or one of no size or larger than 16384 x 16384.
SourcePicture DecodeSvg(std::span<const std::uint8_t> bytes);

}  // namespace rdata
