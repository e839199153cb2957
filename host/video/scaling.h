// Nearest-neighbour scaling of the emulated screen (320 x 240 colour indexes) into the
// picture planes of a recording, scale x 320 by scale x 240. Only the emulated lines
// marked in `changed` are written: the planes keep the previous picture elsewhere.
#pragma once

#include <cstdint>

#include "host/video/colour.h"
#include "pc/frame.h"

namespace host::video {

struct Plane {
  std::uint8_t* data = nullptr;
  int stride = 0;  // bytes from one row to the next
};

// Packed B, G, R, 0 (FFV1's RGB input).
void ScaleToBgr0(const std::uint8_t* pixels, const pc::RgbPalette& rgb, const bool* changed, int scale,
                 Plane out);

// Planar Y, U, V with U and V at half resolution both ways. Each chroma sample is the
// average of its 2 x 2 pixels; at even scales those lie inside one emulated pixel, so no
// colour bleeds across an edge.
void ScaleToYuv420(const std::uint8_t* pixels, const YuvPalette& yuv, const bool* changed, int scale, Plane y,
                   Plane u, Plane v);

}  // namespace host::video
