// The VGA's default 256-colour palette: the 16 EGA colours, a 16-step grey ramp, nine
// hue circles of 24 entries (three intensities by three saturations), then 8 blacks.
#include "pc/vga.h"

namespace pc {

namespace {

Palette BuildDefaultPalette() {
  static constexpr std::uint8_t kEga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr std::uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  static constexpr std::uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // One hue circle as level numbers (0 = a ... 4 = e) for red, green, blue.
  static constexpr std::uint8_t kCircle[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

  Palette p{};
  std::size_t i = 0;
  for (const auto& c : kEga)
    for (std::uint8_t v : c) p[i++] = v;
  for (std::uint8_t g : kGrey)
    for (int k = 0; k < 3; ++k) p[i++] = g;
  for (const auto& levels : kLevels)
    for (const auto& c : kCircle)
      for (std::uint8_t level : c) p[i++] = levels[level];
  // Entries 248..255 stay black.
  return p;
}

}  // namespace

const Palette& DefaultPalette() {
  static const Palette palette = BuildDefaultPalette();
  return palette;
}

}  // namespace pc
