#include "host/video/scaling.h"

#include <array>
#include <cstring>
#include <utility>

namespace host::video {

namespace {
constexpr int kWidth = 320, kHeight = 240;
constexpr int kMostScale = 16;

// Widened before multiplying, so a large plane cannot overflow int. The stride may exceed the
// bytes used in a row, hence no running pointer across rows.
std::uint8_t* Row(Plane p, int y) { return p.data + static_cast<std::ptrdiff_t>(y) * p.stride; }

// Repeats row `first` of a plane into the `count - 1` rows below it.
void RepeatRow(Plane p, int first, int count, std::size_t bytes) {
  for (int k = 1; k < count; ++k) std::memcpy(Row(p, first + k), Row(p, first), bytes);
}

// One emulated line of luma, each pixel `Scale` times: the scale is a constant here, so
// the inner loop unrolls into plain stores instead of a loop per pixel.
template <int Scale>
void LumaLine(const std::uint8_t* src, const YuvPalette& yuv, std::uint8_t* out) {
  for (int sx = 0; sx < kWidth; ++sx) {
    const std::uint8_t luma = yuv[src[sx]].y;
    for (int k = 0; k < Scale; ++k) out[k] = luma;
    out += Scale;
  }
}

using LumaLineFunction = void (*)(const std::uint8_t*, const YuvPalette&, std::uint8_t*);

template <std::size_t... I>
constexpr std::array<LumaLineFunction, sizeof...(I)> LumaLines(std::index_sequence<I...>) {
  return {&LumaLine<static_cast<int>(I) + 1>...};
}
constexpr auto kLumaLines = LumaLines(std::make_index_sequence<kMostScale>());

std::uint8_t Average(int a, int b, int c, int d) { return static_cast<std::uint8_t>((a + b + c + d + 2) / 4); }

// The two emulated columns under each 2 x 2 block of a chroma row (the same one at an
// even scale), worked out once a picture rather than divided out for every sample.
struct BlockColumns {
  std::array<std::uint16_t, kWidth * kMostScale / 2> a{}, b{};
  explicit BlockColumns(int scale) {
    for (int cx = 0; cx < kWidth * scale / 2; ++cx) {
      a[static_cast<std::size_t>(cx)] = static_cast<std::uint16_t>((2 * cx) / scale);
      b[static_cast<std::size_t>(cx)] = static_cast<std::uint16_t>((2 * cx + 1) / scale);
    }
  }
};

// One chroma row from the emulated lines `top` and `bottom`. At an even scale each 2 x 2
// block lies inside one emulated column, so a column's value is worked out once and
// written scale / 2 times; at an odd scale a block may straddle two columns.
void ChromaRow(const std::uint8_t* top, const std::uint8_t* bottom, const YuvPalette& yuv, int scale,
               const BlockColumns& columns, std::uint8_t* u_row, std::uint8_t* v_row) {
  if (scale % 2 == 0) {
    const int run = scale / 2;
    for (int sx = 0; sx < kWidth; ++sx) {
      const YuvColour& p = yuv[top[sx]];
      const YuvColour& r = yuv[bottom[sx]];
      const std::uint8_t u = Average(p.u, p.u, r.u, r.u), v = Average(p.v, p.v, r.v, r.v);
      std::memset(u_row, u, static_cast<std::size_t>(run));
      std::memset(v_row, v, static_cast<std::size_t>(run));
      u_row += run;
      v_row += run;
    }
    return;
  }
  const int chroma_width = kWidth * scale / 2;
  for (int cx = 0; cx < chroma_width; ++cx) {
    const int a = columns.a[static_cast<std::size_t>(cx)], b = columns.b[static_cast<std::size_t>(cx)];
    const YuvColour& p = yuv[top[a]];
    const YuvColour& q = yuv[top[b]];
    const YuvColour& r = yuv[bottom[a]];
    const YuvColour& t = yuv[bottom[b]];
    u_row[cx] = Average(p.u, q.u, r.u, t.u);
    v_row[cx] = Average(p.v, q.v, r.v, t.v);
  }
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
  const LumaLineFunction luma_line = kLumaLines[static_cast<std::size_t>(scale - 1)];
  for (int sy = 0; sy < kHeight; ++sy) {
    if (!changed[sy]) continue;
    luma_line(pixels + sy * kWidth, yuv, Row(y, sy * scale));
    RepeatRow(y, sy * scale, scale, static_cast<std::size_t>(width));
  }
  // Chroma: the average of each 2 x 2 block of recorded pixels. Rows made from the same
  // two emulated lines are equal, so each is worked out once and then copied.
  const std::size_t chroma_bytes = static_cast<std::size_t>(width / 2);
  const BlockColumns columns(scale);
  int last_top = -1, last_bottom = -1;
  for (int cy = 0; cy < height / 2; ++cy) {
    const int top_line = (2 * cy) / scale, bottom_line = (2 * cy + 1) / scale;
    if (!changed[top_line] && !changed[bottom_line]) continue;
    // The row above came from the same lines, so it was written in this call too.
    if (top_line == last_top && bottom_line == last_bottom) {
      std::memcpy(Row(u, cy), Row(u, cy - 1), chroma_bytes);
      std::memcpy(Row(v, cy), Row(v, cy - 1), chroma_bytes);
      continue;
    }
    ChromaRow(pixels + top_line * kWidth, pixels + bottom_line * kWidth, yuv, scale, columns, Row(u, cy),
              Row(v, cy));
    last_top = top_line;
    last_bottom = bottom_line;
  }
}

}  // namespace host::video
