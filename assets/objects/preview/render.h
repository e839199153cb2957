// A stand-alone picture of an object file as the show draws it: the same fixed-point turn
// and projection, the same back-face rule, ramp shading and painter's order, and the same
// triangle fill, so sizes and facing can be judged from PNGs without the show itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "assets/formats/tsl.h"

namespace objects::preview {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;

// Where the object is and how it is turned: positions 16.16 fixed point, angles in half
// degrees (0 to 719).
struct Pose {
  std::int32_t Ox = 0, Oy = 0, Oz = 0;
  std::int16_t Ax = 0, Ay = 0, Az = 0;
};

struct ScreenVertex {
  int x, y, depth;  // pixel position and integer depth (negative in front of the viewer)
};

// The projected vertices of an object in a pose.
std::vector<ScreenVertex> Project(const formats::TslObject& object, const Pose& pose);

// Indexes of the polygons the show would paint, in painting order (far to near).
std::vector<int> PaintingOrder(const formats::TslObject& object, const std::vector<ScreenVertex>& screen);

// Palette index of each polygon: its ramp's entry for how squarely it faces the light.
std::vector<int> ShadedColours(const formats::TslObject& object, const Pose& pose);

// Fills the triangle as the kit does (top row never drawn, ends of a row included, the
// four rightmost columns clipped away).
void FillTriangle(std::vector<std::uint8_t>& pixels, int x0, int y0, int x1, int y1, int x2, int y2,
                  std::uint8_t colour);

// One frame: 320 x 240 palette indexes, black where nothing is drawn.
std::vector<std::uint8_t> Render(const formats::TslObject& object, const Pose& pose);

// The show's 256-entry palette, 6-bit components.
std::array<std::uint8_t, 768> ShowPalette();

}  // namespace objects::preview
