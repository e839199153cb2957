/*
 * Enlarges the emulated screen by table lookup, from colour index to pixel, directly into the
 * recording's planes. Each changed line is built once and then copied downwards; chroma, at half
 * resolution, is instead computed for each output row from the two recorded rows it covers.
 */
#include "host/video/scaling.h"

#include <cstring>

namespace host::video {

namespace {
constexpr int kWidth = 320, kHeight = 240;

// Widened before multiplying, so a large plane cannot overflow int. The stride may exceed the
// bytes used in a row, hence no running pointer across rows.
std::uint8_t* Row(Plane p, int y) { return p.data + static_cast<std::ptrdiff_t>(y) * p.stride; }

// Repeats row `first` of a plane into the `count - 1` rows below it.
void RepeatRow(Plane p, int first, int count, std::size_t bytes) {
  for (int k = 1; k < count; ++k) std::memcpy(Row(p, first + k), Row(p, first), bytes);
}
}  // namespace

void ScaleToBgr0(const std::uint8_t* pixels, const pc::RgbPalette& rgb, const bool* changed, int scale,
                 Plane out) {
  for (int sy = 0; sy < kHeight; ++sy) {
    if (!changed[sy]) continue;
    const std::uint8_t* src = pixels + sy * kWidth;
    std::uint8_t* o = Row(out, sy * scale);
    for (int sx = 0; sx < kWidth; ++sx) {
      const pc::RgbColour c = rgb[src[sx]];
      for (int k = 0; k < scale; ++k) {
        o[0] = c.b, o[1] = c.g, o[2] = c.r, o[3] = 0;
        o += 4;
      }
    }
    RepeatRow(out, sy * scale, scale, static_cast<std::size_t>(4 * kWidth * scale));
  }
}

void ScaleToYuv420(const std::uint8_t* pixels, const YuvPalette& yuv, const bool* changed, int scale, Plane y,
                   Plane u, Plane v) {
  const int width = kWidth * scale, height = kHeight * scale;
  // Luma: each emulated line once, repeated `scale` times.
  for (int sy = 0; sy < kHeight; ++sy) {
    if (!changed[sy]) continue;
    const std::uint8_t* src = pixels + sy * kWidth;
    std::uint8_t* o = Row(y, sy * scale);
    for (int sx = 0; sx < kWidth; ++sx) {
      const std::uint8_t luma = yuv[src[sx]].y;
      for (int k = 0; k < scale; ++k) *o++ = luma;
    }
    RepeatRow(y, sy * scale, scale, static_cast<std::size_t>(width));
  }
  // Chroma: the average of each 2 x 2 block of recorded pixels.
  for (int cy = 0; cy < height / 2; ++cy) {
    const int top_line = (2 * cy) / scale, bottom_line = (2 * cy + 1) / scale;
    if (!changed[top_line] && !changed[bottom_line]) continue;
    const std::uint8_t* top = pixels + top_line * kWidth;
    const std::uint8_t* bottom = pixels + bottom_line * kWidth;
    std::uint8_t* u_row = Row(u, cy);
    std::uint8_t* v_row = Row(v, cy);
    for (int cx = 0; cx < width / 2; ++cx) {
      const int a = (2 * cx) / scale, b = (2 * cx + 1) / scale;
      const YuvColour& p = yuv[top[a]];
      const YuvColour& q = yuv[top[b]];
      const YuvColour& r = yuv[bottom[a]];
      const YuvColour& t = yuv[bottom[b]];
      // Adding 2 rounds to the nearest value: a sum of 10 gives 3, where plain division would give
      // 2. Four equal samples come out unchanged.
      u_row[cx] = static_cast<std::uint8_t>((p.u + q.u + r.u + t.u + 2) / 4);
      v_row[cx] = static_cast<std::uint8_t>((p.v + q.v + r.v + t.v + 2) / 4);
    }
  }
}

}  // namespace host::video
