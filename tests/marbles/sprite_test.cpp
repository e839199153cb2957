// The ball sprite and the palette entries it is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <span>
#include <utility>

#include "marbles/palette.h"
#include "marbles/sprite.h"
#include "tests/marbles/marbles_fixture.h"

namespace marbles_test {
namespace {

using marbles::bitmap;

TEST(Sprite, IsA28By25MaskedPlanarBitmap) {
  // Two header bytes and one byte for each of the 28 x 25 = 700 pixels.
  EXPECT_EQ(bitmap.size(), 702u);
  // The width is stored in groups of four pixels, one per plane, so 7 stands for 28; the height
  // below it is in plain rows.
  EXPECT_EQ(bitmap[0], 7);
  EXPECT_EQ(bitmap[1], 25);
}

// The disc: each row's opaque pixels form one span, 25 pixels across at mid-height.
TEST(Sprite, IsADiscOfTheGivenSpans) {
  // First and last opaque column of each row, both inclusive: row 0 holds 15 - 10 + 1 = 6 pixels.
  // No span passes column 24, so columns 25 to 27 must stay transparent throughout.
  const int spans[25][2] = {{10, 15}, {8, 17}, {6, 19}, {5, 20}, {4, 21}, {3, 22}, {2, 23},
                            {2, 23},  {1, 24}, {1, 24}, {0, 24}, {0, 24}, {0, 24}, {0, 24},
                            {0, 24},  {1, 24}, {1, 24}, {2, 23}, {2, 23}, {3, 22}, {4, 21},
                            {5, 20},  {6, 19}, {8, 17}, {10, 15}};
  // Comparing the two conditions for equality catches a hole inside the disc as well as a stray
  // pixel outside it.
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 28; ++x)
      EXPECT_EQ(SpritePixel(x, y) != 0, x >= spans[y][0] && x <= spans[y][1]) << x << ", " << y;
}

TEST(Sprite, IsShadedWithTheRedRampAndHighlightEntries) {
  std::set<int> used;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 28; ++x) used.insert(SpritePixel(x, y));
  // Index 0 belongs here because transparent pixels are collected too. The check is one-way: an
  // index outside this list fails, but a listed one may go unused. std::includes needs sorted
  // ranges, which std::set supplies.
  const std::set<int> allowed = {0, 4, 12, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                                 46, 47, 49, 50, 51, 52, 53, 205, 232};
  EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
  // Lit above right, dark on the left and lower rim, the highlight's core near the centre.
  EXPECT_EQ(SpritePixel(17, 5), 37);
  // Along the ramp a higher index is darker: the palette test has red 47 at entry 37 and red 16 at
  // entry 47.
  EXPECT_EQ(SpritePixel(0, 12), 47);
  EXPECT_EQ(SpritePixel(12, 24), 47);
  EXPECT_EQ(SpritePixel(15, 8), 49);
  EXPECT_EQ(SpritePixel(15, 9), 49);
}

// Entries of the palette: those the sprite is drawn with, and where the colour blocks start
// and end.
TEST(Palette, HoldsTheSpritesEntriesAndTheBlocksEnds) {
  struct Entry {
    int index, r, g, b;
  };
  const Entry sprite_entries[] = {
      {0, 0, 0, 0},     {4, 42, 0, 0},    {12, 63, 21, 21}, {37, 47, 0, 0},   {38, 44, 0, 0},
      {39, 41, 0, 0},   {40, 38, 0, 0},   {41, 34, 0, 0},   {42, 31, 0, 0},   {43, 28, 0, 0},
      {44, 25, 0, 0},   {45, 22, 0, 0},   {46, 19, 0, 0},   {47, 16, 0, 0},   {49, 63, 46, 46},
      {50, 63, 39, 39}, {51, 63, 31, 31}, {52, 63, 23, 23}, {53, 63, 16, 16}, {205, 55, 34, 21},
      {232, 49, 10, 10}};
  const Entry block_ends[] = {
      {15, 63, 63, 63},  {16, 59, 59, 59}, {31, 8, 8, 8},    {32, 63, 0, 0},   {48, 63, 54, 54},
      {55, 63, 0, 0},    {56, 63, 42, 23}, {63, 39, 19, 0},  {64, 63, 63, 54}, {79, 16, 16, 0},
      {95, 0, 63, 0},    {96, 0, 63, 0},   {111, 1, 16, 0},  {112, 54, 63, 63}, {127, 0, 16, 16},
      {143, 0, 1, 63},   {144, 0, 0, 63},  {159, 0, 0, 16},  {191, 16, 0, 16}, {192, 63, 58, 55},
      {223, 10, 8, 3},   {224, 0, 0, 0},   {231, 0, 0, 0},   {254, 49, 10, 10}, {255, 63, 63, 63}};
  // Spans let two tables of different lengths share one loop.
  for (const auto& [what, entries] : {std::pair{"sprite entry", std::span<const Entry>(sprite_entries)},
                                      std::pair{"block end", std::span<const Entry>(block_ends)}}) {
    for (const Entry& e : entries) {
      // Entries are three consecutive bytes, so entry 232 starts at byte 696.
      const auto* p = &marbles::palette[3 * e.index];
      EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{e.r, e.g, e.b}))
          << what << " " << e.index;
    }
  }
  // Covers the entries neither table names; a VGA DAC component has six bits, so 63 is its
  // maximum.
  for (unsigned char v : marbles::palette) EXPECT_LE(v, 63);
}

}  // namespace
}  // namespace marbles_test
