#include "quantizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "color.h"

namespace pictures {
namespace {

struct Dac {
  int r, g, b;
  bool operator<(const Dac& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

Vec3 LinearOf(const Dac& c) {
  return SrgbToLinear(Vec3{Expand6To8(c.r) / 255.0, Expand6To8(c.g) / 255.0, Expand6To8(c.b) / 255.0});
}

// `count` distinct colours the DAC can show exactly, none of them black.
std::vector<Dac> DistinctDacColours(int count) {
  std::vector<Dac> colours;
  std::set<Dac> seen{{0, 0, 0}};
  for (std::uint32_t k = 1; static_cast<int>(colours.size()) < count; ++k) {
    // An odd multiplier permutes the 18-bit colour numbers, so these never repeat.
    const std::uint32_t m = (k * 2654435761u) & 0x3FFFF;
    const Dac c{static_cast<int>(m >> 12), static_cast<int>((m >> 6) & 63), static_cast<int>(m & 63)};
    if (seen.insert(c).second) colours.push_back(c);
  }
  return colours;
}

RgbImage PictureOf(const std::vector<Dac>& colours, int width, int height) {
  RgbImage picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.at(x, y) = LinearOf(colours[(x + 3 * y) % colours.size()]);
  }
  return picture;
}

void ExpectDacPalette(const IndexedImage& q) {
  EXPECT_EQ(q.palette[0], (Rgb8{0, 0, 0})) << "entry 0 must be black";
  std::set<Dac> used;
  std::vector<bool> in_use(256, false);
  for (std::uint8_t i : q.pixels) in_use[i] = true;
  for (int i = 0; i < 256; ++i) {
    const Rgb8 c = q.palette[i];
    for (std::uint8_t v : {c.r, c.g, c.b}) {
      EXPECT_EQ(v, Expand6To8(v >> 2)) << "entry " << i << " is not a 6-bit colour";
    }
    if (in_use[i]) {
      EXPECT_TRUE(used.insert({c.r >> 2, c.g >> 2, c.b >> 2}).second) << "entry " << i << " repeats a colour";
    }
  }
}

// A picture with no more colours than the palette holds comes through untouched, whether or
// not it contains black, up to the full 255 colours next to black.
TEST(Quantize, KeepsAPictureThatAlreadyFitsExactly) {
  struct Case {
    std::string name;
    std::vector<Dac> colours;
  };
  std::vector<Dac> full = DistinctDacColours(255);
  full.push_back({0, 0, 0});
  const Case cases[] = {
      {"black only", {{0, 0, 0}}},
      {"one colour, no black", {{63, 63, 63}}},
      {"black and white", {{0, 0, 0}, {63, 63, 63}}},
      {"200 colours", DistinctDacColours(200)},
      {"255 colours and black", full},
  };
  for (const Case& c : cases) {
    const RgbImage picture = PictureOf(c.colours, 64, 48);
    const IndexedImage q = Quantize(picture);
    ASSERT_EQ(q.pixels.size(), picture.pixels.size()) << c.name;
    ExpectDacPalette(q);
    int wrong = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const Dac& want = c.colours[(x + 3 * y) % c.colours.size()];
        const Rgb8 got = q.palette[q.pixels[static_cast<std::size_t>(y) * 64 + x]];
        if (got != Rgb8{Expand6To8(want.r), Expand6To8(want.g), Expand6To8(want.b)}) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

// A smooth picture of far more colours than 256: every entry is spent on a distinct colour,
// and the dithering keeps the average of every small patch close to the original's.
TEST(Quantize, DithersSmoothGradientsFaithfully) {
  constexpr int kWidth = 128, kHeight = 64;
  RgbImage picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double hue = 6.2831853 * x / kWidth, light = 0.05 + 0.9 * y / (kHeight - 1);
      picture.at(x, y) = SrgbToLinear(Vec3{light * (0.5 + 0.5 * std::cos(hue)),
                                           light * (0.5 + 0.5 * std::cos(hue - 2.1)),
                                           light * (0.5 + 0.5 * std::cos(hue + 2.1))});
    }
  }
  const IndexedImage q = Quantize(picture);
  ExpectDacPalette(q);
  std::set<std::uint8_t> used(q.pixels.begin(), q.pixels.end());
  EXPECT_GE(used.size(), 250u);

  constexpr int kPatch = 8;
  double worst = 0, total = 0;
  int patches = 0;
  for (int py = 0; py < kHeight; py += kPatch) {
    for (int px = 0; px < kWidth; px += kPatch) {
      Vec3 want, got;
      for (int y = py; y < py + kPatch; ++y) {
        for (int x = px; x < px + kPatch; ++x) {
          want += picture.at(x, y);
          const Rgb8 c = q.palette[q.pixels[static_cast<std::size_t>(y) * kWidth + x]];
          got += SrgbToLinear(Vec3{c.r / 255.0, c.g / 255.0, c.b / 255.0});
        }
      }
      const Vec3 diff = (got - want) / (kPatch * kPatch);
      const double off = std::max({std::abs(diff.x), std::abs(diff.y), std::abs(diff.z)});
      worst = std::max(worst, off);
      total += off;
      ++patches;
    }
  }
  // Linear light; a 6-bit step near white is about 0.035. The worst patches lie at the edge of
  // the gamut, where the palette's colours cannot reach all the way.
  EXPECT_LT(total / patches, 0.005);
  EXPECT_LT(worst, 0.03);
}

}  // namespace
}  // namespace pictures
