/*
 * Builds the 768-byte colour table, three bytes per entry, from sixteen fixed colours and the
 * shared ramps, and hands it to the DAC in one call.
 */
#include "facets/palette.h"

#include "common/ramps.h"
#include "pc/xlib.h"

namespace facets {

namespace {

struct Rgb {
  int r, g, b;
};

// Components run from 0 to 63, the DAC's 6-bit range, so they are loaded without scaling.
constexpr Rgb kStandardColours[16] = {
    {0, 0, 0},    {0, 0, 63},   {0, 63, 0},   {0, 42, 42},  {63, 0, 0},   {63, 0, 63},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {48, 48, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr std::array<unsigned char, 768> BuildPalette() {
  std::array<unsigned char, 768> p{};
  for (int i = 0; i < 16; i++) {
    p[3 * i] = static_cast<unsigned char>(kStandardColours[i].r);
    p[3 * i + 1] = static_cast<unsigned char>(kStandardColours[i].g);
    p[3 * i + 2] = static_cast<unsigned char>(kStandardColours[i].b);
  }
  // Starts at 1 because entries 0 to 15 already hold the standard colours. Ramp 2, step 5 is entry
  // 37, at bytes 111 to 113.
  for (int ramp = 1; ramp < 16; ramp++) {
    for (int k = 0; k < 16; k++) {
      const int entry = 16 * ramp + k;
      const RampColour c = RampEntry(ramp, k);
      p[3 * entry] = static_cast<unsigned char>(c.r);
      p[3 * entry + 1] = static_cast<unsigned char>(c.g);
      p[3 * entry + 2] = static_cast<unsigned char>(c.b);
    }
  }
  return p;
}

}  // namespace

const std::array<unsigned char, 768> tessel10palette = BuildPalette();

void SetupPalette() { x_put_pal_raw(tessel10palette.data(), 256, 0); }

}  // namespace facets
