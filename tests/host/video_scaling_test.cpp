// The recording's scaler against the plainest way to scale: every recorded pixel looked up
// on its own. Both write into planes that hold the same old picture, so lines not marked
// as changed must be left as they were.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/video/scaling.h"

namespace host::video {
namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Planes {
  int width, height;
  std::vector<std::uint8_t> y, u, v;
  Planes(int scale, std::uint8_t fill)
      : width(kWidth * scale),
        height(kHeight * scale),
        y(static_cast<std::size_t>(width + 8) * height, fill),
        u(static_cast<std::size_t>(width / 2 + 8) * (height / 2), fill),
        v(u) {}
  // Strides wider than the picture, as FFmpeg's frames have.
  Plane Y() { return {y.data(), width + 8}; }
  Plane U() { return {u.data(), width / 2 + 8}; }
  Plane V() { return {v.data(), width / 2 + 8}; }
};

void PlainScale(const std::uint8_t* pixels, const YuvPalette& yuv, const bool* changed, int scale, Planes& out) {
  auto source = [&](int x, int y) { return yuv[pixels[(y / scale) * kWidth + x / scale]]; };
  for (int y = 0; y < out.height; ++y)
    if (changed[y / scale])
      for (int x = 0; x < out.width; ++x) out.y[static_cast<std::size_t>(y) * (out.width + 8) + x] = source(x, y).y;
  for (int cy = 0; cy < out.height / 2; ++cy) {
    if (!changed[2 * cy / scale] && !changed[(2 * cy + 1) / scale]) continue;
    for (int cx = 0; cx < out.width / 2; ++cx) {
      int u = 2, v = 2;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          u += source(2 * cx + dx, 2 * cy + dy).u;
          v += source(2 * cx + dx, 2 * cy + dy).v;
        }
      const std::size_t at = static_cast<std::size_t>(cy) * (out.width / 2 + 8) + cx;
      out.u[at] = static_cast<std::uint8_t>(u / 4);
      out.v[at] = static_cast<std::uint8_t>(v / 4);
    }
  }
}

TEST(VideoScaling, EveryScaleMatchesThePlainScaleOnChangedLinesOnly) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> pixels(kWidth * kHeight);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
  YuvPalette yuv;
  for (auto& c : yuv) c = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())};
  bool changed[kHeight];
  for (bool& c : changed) c = random() % 3 != 0;  // runs of changed and kept lines
  for (int scale = 1; scale <= 16; ++scale) {
    SCOPED_TRACE(scale);
    Planes fast(scale, 0x5a), plain(scale, 0x5a);
    ScaleToYuv420(pixels.data(), yuv, changed, scale, fast.Y(), fast.U(), fast.V());
    PlainScale(pixels.data(), yuv, changed, scale, plain);
    EXPECT_EQ(fast.y, plain.y);
    EXPECT_EQ(fast.u, plain.u);
    EXPECT_EQ(fast.v, plain.v);
  }
}

}  // namespace
}  // namespace host::video
