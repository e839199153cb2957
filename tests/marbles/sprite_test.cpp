// The ball sprite and the palette entries it is drawn with.
#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "marbles/palette.h"
#include "marbles/sprite.h"
#include "tests/marbles/marbles_fixture.h"

namespace marbles_test {
namespace {

using marbles::bitmap;

TEST(Sprite, IsA28By25MaskedPlanarBitmap) {
  EXPECT_EQ(bitmap.size(), 702u);
  EXPECT_EQ(bitmap[0], 7);
  EXPECT_EQ(bitmap[1], 25);
}

// The disc: each row's opaque pixels form one span, 25 pixels across at mid-height.
TEST(Sprite, IsADiscOfTheGivenSpans) {
  const int spans[25][2] = {{10, 15}, {8, 17}, {6, 19}, {5, 20}, {4, 21}, {3, 22}, {2, 23},
                            {2, 23},  {1, 24}, {1, 24}, {0, 24}, {0, 24}, {0, 24}, {0, 24},
                            {0, 24},  {1, 24}, {1, 24}, {2, 23}, {2, 23}, {3, 22}, {4, 21},
                            {5, 20},  {6, 19}, {8, 17}, {10, 15}};
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 28; ++x)
      EXPECT_EQ(SpritePixel(x, y) != 0, x >= spans[y][0] && x <= spans[y][1]) << x << ", " << y;
}

TEST(Sprite, IsShadedWithTheRedRampAndHighlightEntries) {
  std::set<int> used;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 28; ++x) used.insert(SpritePixel(x, y));
  const std::set<int> allowed = {0, 4, 12, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                                 46, 47, 49, 50, 51, 52, 53, 205, 232};
  EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
  // Lit above right, dark on the left and lower rim, the highlight's core near the centre.
  EXPECT_EQ(SpritePixel(17, 5), 37);
  EXPECT_EQ(SpritePixel(0, 12), 47);
  EXPECT_EQ(SpritePixel(12, 24), 47);
  EXPECT_EQ(SpritePixel(15, 8), 49);
  EXPECT_EQ(SpritePixel(15, 9), 49);
}

TEST(Palette, HoldsTheEntriesTheSpriteIsDrawnWith) {
  struct Entry {
    int index, r, g, b;
  };
  for (const Entry e : {Entry{0, 0, 0, 0},     Entry{4, 42, 0, 0},    Entry{12, 63, 21, 21},
                        Entry{37, 47, 0, 0},   Entry{38, 44, 0, 0},   Entry{39, 41, 0, 0},
                        Entry{40, 38, 0, 0},   Entry{41, 34, 0, 0},   Entry{42, 31, 0, 0},
                        Entry{43, 28, 0, 0},   Entry{44, 25, 0, 0},   Entry{45, 22, 0, 0},
                        Entry{46, 19, 0, 0},   Entry{47, 16, 0, 0},   Entry{49, 63, 46, 46},
                        Entry{50, 63, 39, 39}, Entry{51, 63, 31, 31}, Entry{52, 63, 23, 23},
                        Entry{53, 63, 16, 16}, Entry{205, 55, 34, 21}, Entry{232, 49, 10, 10}}) {
    const auto* p = &marbles::palette[3 * e.index];
    EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{e.r, e.g, e.b}))
        << "entry " << e.index;
  }
}

TEST(Palette, BlocksStartAndEndAtTheirColours) {
  struct Entry {
    int index, r, g, b;
  };
  for (const Entry e : {Entry{15, 63, 63, 63}, Entry{16, 59, 59, 59}, Entry{31, 8, 8, 8},
                        Entry{32, 63, 0, 0},   Entry{48, 63, 54, 54}, Entry{55, 63, 0, 0},
                        Entry{56, 63, 42, 23}, Entry{63, 39, 19, 0},  Entry{64, 63, 63, 54},
                        Entry{79, 16, 16, 0},  Entry{95, 0, 63, 0},   Entry{96, 0, 63, 0},
                        Entry{111, 1, 16, 0},  Entry{112, 54, 63, 63}, Entry{127, 0, 16, 16},
                        Entry{143, 0, 1, 63},  Entry{144, 0, 0, 63},  Entry{159, 0, 0, 16},
                        Entry{191, 16, 0, 16}, Entry{192, 63, 58, 55}, Entry{223, 10, 8, 3},
                        Entry{224, 0, 0, 0},   Entry{231, 0, 0, 0},   Entry{254, 49, 10, 10},
                        Entry{255, 63, 63, 63}}) {
    const auto* p = &marbles::palette[3 * e.index];
    EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{e.r, e.g, e.b}))
        << "entry " << e.index;
  }
  for (unsigned char v : marbles::palette) EXPECT_LE(v, 63);
}

}  // namespace
}  // namespace marbles_test
