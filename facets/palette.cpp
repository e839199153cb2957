#include "facets/palette.h"

#include "pc/xlib.h"

namespace facets {

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb kStandardColours[16] = {
    {0, 0, 0},    {0, 0, 63},   {0, 63, 0},   {0, 42, 42},  {63, 0, 0},   {63, 0, 63},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {48, 48, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Lightest and darkest entry of ramps 1 to 15.
constexpr Rgb kRampEnds[15][2] = {
    {{59, 59, 59}, {32, 32, 32}},  // light grey
    {{58, 17, 17}, {42, 0, 0}},    // red
    {{23, 51, 23}, {0, 27, 0}},    // green
    {{62, 62, 35}, {61, 61, 0}},   // yellow
    {{31, 50, 50}, {6, 29, 29}},   // cyan
    {{27, 27, 45}, {6, 6, 27}},    // slate blue
    {{48, 28, 48}, {28, 6, 28}},   // purple
    {{47, 30, 18}, {10, 8, 3}},    // brown
    {{26, 26, 26}, {8, 8, 8}},     // dark grey
    {{63, 50, 42}, {63, 41, 24}},  // flesh
    {{38, 38, 38}, {8, 8, 8}},     // mid grey, steps of 2
    {{33, 33, 63}, {0, 0, 63}},    // blue
    {{58, 48, 17}, {58, 33, 0}},   // gold
    {{63, 43, 43}, {63, 21, 21}},  // pink
    {{63, 63, 63}, {50, 50, 50}},  // white
};

// Entry k of a ramp lies k/15 of the way from the first end to the last, rounded to the
// nearest level (halves away from the first end), each component on its own. So every
// ramp moves evenly and monotonically, and a span of 30 steps by exactly 2.
constexpr unsigned char Step(int first, int last, int k) {
  const int span = (last - first) * k;
  const int rounded = span >= 0 ? (2 * span + 15) / 30 : -((-2 * span + 15) / 30);
  return static_cast<unsigned char>(first + rounded);
}

constexpr std::array<unsigned char, 768> BuildPalette() {
  std::array<unsigned char, 768> p{};
  for (int i = 0; i < 16; i++) {
    p[3 * i] = static_cast<unsigned char>(kStandardColours[i].r);
    p[3 * i + 1] = static_cast<unsigned char>(kStandardColours[i].g);
    p[3 * i + 2] = static_cast<unsigned char>(kStandardColours[i].b);
  }
  for (int ramp = 1; ramp < 16; ramp++) {
    const Rgb& a = kRampEnds[ramp - 1][0];
    const Rgb& b = kRampEnds[ramp - 1][1];
    for (int k = 0; k < 16; k++) {
      const int entry = 16 * ramp + k;
      p[3 * entry] = Step(a.r, b.r, k);
      p[3 * entry + 1] = Step(a.g, b.g, k);
      p[3 * entry + 2] = Step(a.b, b.b, k);
    }
  }
  return p;
}

}  // namespace

const std::array<unsigned char, 768> tessel10palette = BuildPalette();

void SetupPalette() { x_put_pal_raw(tessel10palette.data(), 256, 0); }

}  // namespace facets
