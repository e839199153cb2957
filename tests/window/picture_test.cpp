// The picture's way into the window: scale and place in windows of every shape, and the
// conversion of colour indexes through the DAC into texture rows.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "host/window/picture.h"

namespace {

using host::PictureRect;

TEST(LetterboxTest, LargestWholeScaleCentred) {
  struct Case {
    int width, height;
    PictureRect expected;
  };
  const Case cases[] = {
      {320, 240, {0, 0, 320, 240}},       // exact fit
      {640, 480, {0, 0, 640, 480}},       // exact fit at 2
      {639, 480, {159, 120, 320, 240}},   // one pixel short of 2: back to 1, centred
      {1280, 1024, {0, 32, 1280, 960}},   // height has room to spare
      {1920, 1080, {320, 60, 1280, 960}},  // the height decides
      {1001, 800, {20, 40, 960, 720}},    // odd spare width: the extra pixel goes right
      {300, 200, {-10, -20, 320, 240}},   // smaller than the picture: centred, edges cut
      {0, 0, {-160, -120, 320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(host::LetterboxRect(c.width, c.height), c.expected);
    EXPECT_EQ(host::FittingScale(c.width, c.height), c.expected.width / 320);
  }
}

TEST(FillTest, LargestFourByThreeCentred) {
  struct Case {
    int width, height;
    PictureRect expected;
  };
  const Case cases[] = {
      {1000, 400, {233, 0, 533, 400}},   // a wide window: the height decides
      {390, 844, {0, 276, 390, 292}},    // a phone in portrait: the width decides
      {640, 480, {0, 0, 640, 480}},      // a whole scale fills exactly
      {1920, 1080, {240, 0, 1440, 1080}},
      {300, 200, {-10, -20, 320, 240}},  // smaller than the picture: as the whole scales
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(host::FillRect(c.width, c.height), c.expected);
    EXPECT_EQ(host::PlaceRect(c.width, c.height, false), host::LetterboxRect(c.width, c.height));
  }
}

TEST(DacComponentTest, SixBitsWidenToEight) {
  EXPECT_EQ(pc::ExpandDacComponent(0), 0);
  EXPECT_EQ(pc::ExpandDacComponent(1), 4);
  EXPECT_EQ(pc::ExpandDacComponent(16), 65);
  EXPECT_EQ(pc::ExpandDacComponent(32), 130);
  EXPECT_EQ(pc::ExpandDacComponent(62), 251);
  EXPECT_EQ(pc::ExpandDacComponent(63), 255);
  EXPECT_EQ(pc::ExpandDacComponent(64 + 63), 255);  // only the low six bits count
}

TEST(ConvertFrameTest, LooksUpEveryPixelAndKeepsToThePitch) {
  std::vector<std::uint8_t> pixels(pc::kScreenPixels);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  pc::Palette dac{};
  for (int i = 0; i < 256; ++i) {
    dac[3 * i] = static_cast<std::uint8_t>(i % 64);
    dac[3 * i + 1] = static_cast<std::uint8_t>((i / 4) % 64);
    dac[3 * i + 2] = static_cast<std::uint8_t>(63 - i % 64);
  }
  // Rows padded past 320 pixels, the way a locked texture may be; the padding stays as is.
  constexpr int kPitch = 320 * 4 + 12;
  std::vector<std::uint8_t> out(kPitch * 240, 0xAB);
  host::ConvertFrame(std::span<const std::uint8_t, pc::kScreenPixels>(pixels.data(), pc::kScreenPixels),
                     pc::ExpandDac(dac), out.data(), kPitch);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int index = pixels[y * 320 + x];
      const std::uint32_t expected = pc::ExpandDacComponent(dac[3 * index]) << 16 |
                                     pc::ExpandDacComponent(dac[3 * index + 1]) << 8 |
                                     pc::ExpandDacComponent(dac[3 * index + 2]);
      std::uint32_t got;
      std::memcpy(&got, &out[y * kPitch + x * 4], 4);
      ASSERT_EQ(got, expected) << "at (" << x << ", " << y << ")";
    }
    for (int pad = 320 * 4; pad < kPitch; ++pad) ASSERT_EQ(out[y * kPitch + pad], 0xAB) << "row " << y;
  }
}

std::vector<std::uint8_t> Pattern() {
  std::vector<std::uint8_t> pixels(pc::kScreenPixels);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  return pixels;
}

// Distinct colours with a top byte that differs too, so a pixel written with the wrong
// byte count shows.
std::array<std::uint32_t, 256> TestColours() {
  std::array<std::uint32_t, 256> colours;
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = 0x01000000u * (i % 3 + 1) | i * 0x010101u;
  return colours;
}

std::span<const std::uint8_t, pc::kScreenPixels> Frame(const std::vector<std::uint8_t>& pixels) {
  return std::span<const std::uint8_t, pc::kScreenPixels>(pixels.data(), pc::kScreenPixels);
}

TEST(ChangedRowsTest, FromTheFirstToTheLastRowThatDiffers) {
  const std::vector<std::uint8_t> before = Pattern();
  struct Case {
    const char* name;
    std::vector<std::size_t> changed;  // pixel offsets
    host::RowSpan expected;
  };
  const Case cases[] = {
      {"nothing", {}, {0, 0}},
      {"the first pixel", {0}, {0, 1}},
      {"the last pixel", {pc::kScreenPixels - 1}, {239, 240}},
      {"two rows far apart", {10 * 320 + 5, 200 * 320 + 319}, {10, 201}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> now = before;
    for (const std::size_t at : c.changed) now[at] ^= 0x80;
    const host::RowSpan rows = host::ChangedRows(Frame(now), Frame(before));
    EXPECT_EQ(rows.empty(), c.changed.empty());
    if (!c.changed.empty()) {
      EXPECT_EQ(rows, c.expected);
    }
  }
}

// Every target pixel is its source pixel's colour, the source pixel found by dividing by
// the scale; outside the rows asked for and outside the picture the target stays as it was.
TEST(ScaleRowsTest, EveryTargetPixelIsItsSourcePixelAndNothingElseIsTouched) {
  const std::vector<std::uint8_t> pixels = Pattern();
  const std::array<std::uint32_t, 256> colours = TestColours();
  struct Case {
    const char* name;
    int width, height, bytes;
    int first_row, end_row;
  };
  const Case cases[] = {
      {"scale 1, every row", 320, 240, 4, 0, 240},
      {"scale 2 in a wider window, some rows", 700, 500, 4, 17, 93},
      {"scale 2 filling the window, every row", 640, 480, 4, 0, 240},
      {"scale 4, some rows", 1280, 960, 4, 3, 201},
      {"scale 3, two bytes a pixel", 1000, 800, 2, 0, 240},
      {"scale 2, three bytes a pixel", 640, 480, 3, 230, 240},
      {"smaller than the picture: edges cut", 300, 200, 4, 0, 240},
  };
  constexpr std::uint8_t kUntouched = 0xAB;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int pitch = c.width * c.bytes + 8;
    std::vector<std::uint8_t> target(static_cast<std::size_t>(pitch) * c.height, kUntouched);
    const PictureRect place = host::LetterboxRect(c.width, c.height);
    const int scale = place.width / 320;
    const PictureRect drawn = host::ScaleRows(Frame(pixels), colours, place, c.first_row, c.end_row,
                                              {target.data(), c.width, c.height, pitch, c.bytes});
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const int sx = (x - place.x) / scale, sy = (y - place.y) / scale;
        const bool inside = x >= place.x && y >= place.y && sx < 320 && sy >= c.first_row && sy < c.end_row;
        std::uint32_t got = 0, expected = 0;
        std::memcpy(&got, &target[static_cast<std::size_t>(y) * pitch + x * c.bytes], c.bytes);
        if (inside) {
          std::memcpy(&expected, &colours[pixels[sy * 320 + sx]], c.bytes);
        } else {
          std::memset(&expected, kUntouched, c.bytes);
        }
        ASSERT_EQ(got, expected) << "at (" << x << ", " << y << ")";
        const bool in_drawn = x >= drawn.x && x < drawn.x + drawn.width && y >= drawn.y && y < drawn.y + drawn.height;
        ASSERT_EQ(inside, in_drawn) << "the reported area at (" << x << ", " << y << ")";
      }
    }
  }
}

// Drawing only the pixels that changed leaves the target as drawing the whole new frame
// would, within the rows asked for; rows outside them keep the old picture, and the area
// said to be drawn is the least that holds every pixel that changed.
TEST(ScaleChangedPixelsTest, TheTargetEndsAsAWholeDrawingAndTheDrawnAreaIsTight) {
  const std::vector<std::uint8_t> old_frame = Pattern();
  const std::array<std::uint32_t, 256> colours = TestColours();
  struct Case {
    const char* name;
    int width, height, bytes;
    std::vector<std::size_t> changed;  // pixel offsets
    int first_row, end_row;
    PictureRect expected;  // in source pixels: x, y, width, height
  };
  std::vector<std::size_t> most_of_a_row;  // drawn as a whole row
  for (std::size_t x = 5; x < 301; ++x) most_of_a_row.push_back(70 * 320 + x);
  std::vector<std::size_t> most_of_a_row_and_a_pixel = most_of_a_row;
  most_of_a_row_and_a_pixel.push_back(71 * 320 + 318);
  const Case cases[] = {
      {"nothing changed", 640, 480, 4, {}, 0, 240, {0, 0, 0, 0}},
      {"most of a row, scale 2", 640, 480, 4, most_of_a_row, 0, 240, {5, 70, 296, 1}},
      {"most of a row and a pixel below, scale 3, three bytes", 1000, 800, 3, most_of_a_row_and_a_pixel, 0, 240,
       {5, 70, 314, 2}},
      {"one pixel, scale 2", 640, 480, 4, {100 * 320 + 7}, 0, 240, {7, 100, 1, 1}},
      {"the corners, scale 2 in a wider window", 700, 500, 4, {0, 319, 239 * 320, 239 * 320 + 319}, 0, 240,
       {0, 0, 320, 240}},
      {"a run across a word's edge, scale 3, two bytes", 1000, 800, 2, {50 * 320 + 6, 50 * 320 + 9, 51 * 320 + 8}, 0,
       240, {6, 50, 4, 2}},
      {"scale 2, pixels with alike ones between", 640, 480, 4, {60 * 320 + 3, 60 * 320 + 5, 60 * 320 + 12, 61 * 320 + 4},
       0, 240, {3, 60, 10, 2}},
      {"scale 1, three bytes", 320, 240, 3, {5 * 320 + 300, 9 * 320 + 20}, 0, 240, {20, 5, 281, 5}},
      {"a change outside the rows asked for is left", 640, 480, 4, {10 * 320 + 1, 30 * 320 + 2}, 20, 240,
       {2, 30, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> now = old_frame;
    for (const std::size_t at : c.changed) now[at] ^= 0x5A;
    const int pitch = c.width * c.bytes + 8;
    const PictureRect place = host::LetterboxRect(c.width, c.height);
    const int scale = place.width / 320;
    std::vector<std::uint8_t> target(static_cast<std::size_t>(pitch) * c.height, 0xAB);
    const host::PixelTarget into{target.data(), c.width, c.height, pitch, c.bytes};
    host::ScaleRows(Frame(old_frame), colours, place, 0, 240, into);
    // What drawing the new frame's rows whole gives, for comparison.
    std::vector<std::uint8_t> expected = target;
    host::ScaleRows(Frame(now), colours, place, c.first_row, c.end_row,
                    {expected.data(), c.width, c.height, pitch, c.bytes});

    std::vector<std::uint8_t> before = old_frame;
    const PictureRect drawn = host::ScaleChangedPixels(
        Frame(now), std::span<std::uint8_t, pc::kScreenPixels>(before.data(), pc::kScreenPixels), colours, place,
        c.first_row, c.end_row, into);
    EXPECT_TRUE(target == expected);
    const PictureRect tight = c.expected.width == 0 ? PictureRect{}
                                                    : PictureRect{place.x + c.expected.x * scale,
                                                                  place.y + c.expected.y * scale,
                                                                  c.expected.width * scale, c.expected.height * scale};
    EXPECT_EQ(drawn, tight);
    // The old frame's record now holds the new frame in the rows asked for, and only there.
    for (int y = 0; y < 240; ++y) {
      const auto row = static_cast<std::ptrdiff_t>(y) * 320;
      const bool asked = y >= c.first_row && y < c.end_row;
      ASSERT_TRUE(std::equal(before.begin() + row, before.begin() + row + 320,
                             (asked ? now : old_frame).begin() + row))
          << "row " << y;
    }
  }
}

// A window smaller than the picture cuts it: nothing is drawn, so that the caller draws rows.
TEST(ScaleChangedPixelsTest, APictureCutByTheWindowIsNotDrawn) {
  const std::vector<std::uint8_t> old_frame = Pattern();
  std::vector<std::uint8_t> now = old_frame, before = old_frame;
  now[0] ^= 1;
  std::array<std::uint32_t, 256> colours{};
  std::vector<std::uint8_t> target(300 * 200 * 4, 0xAB);
  const PictureRect drawn = host::ScaleChangedPixels(
      Frame(now), std::span<std::uint8_t, pc::kScreenPixels>(before.data(), pc::kScreenPixels), colours,
      host::LetterboxRect(300, 200), 0, 240, {target.data(), 300, 200, 300 * 4, 4});
  EXPECT_EQ(drawn.width, 0);
  EXPECT_TRUE(before == old_frame);
  EXPECT_TRUE(std::all_of(target.begin(), target.end(), [](std::uint8_t b) { return b == 0xAB; }));
}

}  // namespace
