// The polygon show's fifteen colour ramps: each runs in 16 entries from its lightest
// colour (entry 0) to its darkest (entry 15), DAC levels 0 to 63. Ramp r takes palette
// entries 16 r to 16 r + 15. The show's palette and the tools that write its objects
// both take them from here.
#pragma once

#include <array>

struct RampColour {
  int r, g, b;
};

struct RampEnds {
  const char* name;  // as a material may name it, e.g. "light grey"
  RampColour lightest;
  RampColour darkest;
};

// Ramps 1 to 15, at indexes 0 to 14.
inline constexpr std::array<RampEnds, 15> kRampEnds{{
    {"light grey", {59, 59, 59}, {32, 32, 32}},
    {"red", {58, 17, 17}, {42, 0, 0}},
    {"green", {23, 51, 23}, {0, 27, 0}},
    {"yellow", {62, 62, 35}, {61, 61, 0}},
    {"cyan", {31, 50, 50}, {6, 29, 29}},
    {"slate blue", {27, 27, 45}, {6, 6, 27}},
    {"purple", {48, 28, 48}, {28, 6, 28}},
    {"brown", {47, 30, 18}, {10, 8, 3}},
    {"dark grey", {26, 26, 26}, {8, 8, 8}},
    {"flesh", {63, 50, 42}, {63, 41, 24}},
    {"mid grey", {38, 38, 38}, {8, 8, 8}},  // steps of 2
    {"blue", {33, 33, 63}, {0, 0, 63}},
    {"gold", {58, 48, 17}, {58, 33, 0}},
    {"pink", {63, 43, 43}, {63, 21, 21}},
    {"white", {63, 63, 63}, {50, 50, 50}},
}};

// Entry k of a ramp lies k/15 of the way from the first end to the last, rounded to the
// nearest level (halves away from the first end), each component on its own. So every
// ramp moves evenly and monotonically, and a span of 30 steps by exactly 2.
constexpr int RampStep(int first, int last, int k) {
  const int span = (last - first) * k;
  const int rounded = span >= 0 ? (2 * span + 15) / 30 : -((-2 * span + 15) / 30);
  return first + rounded;
}

// Entry k (0 to 15) of ramp `ramp` (1 to 15).
constexpr RampColour RampEntry(int ramp, int k) {
  const RampEnds& e = kRampEnds[static_cast<std::size_t>(ramp - 1)];
  return {RampStep(e.lightest.r, e.darkest.r, k), RampStep(e.lightest.g, e.darkest.g, k), RampStep(e.lightest.b, e.darkest.b, k)};
}
