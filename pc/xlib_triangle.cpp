// The kit's triangle fill. Its rule decides every pixel of the polygon show:
// - corners sorted by y; nothing when the three corners are collinear (all y equal included);
// - rows from the top corner's y + 1 down to the bottom corner's y (the top row is never drawn);
// - on an edge from (xa, ya) with extents dx, dy, row ya + k lies at xa + ceil(k dx / dy);
// - a row is filled between its two edge positions, both included, only when they differ;
// - rows are clipped to the clip rectangle.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "pc/xlib.h"
#include "pc/xlib_internal.h"

namespace {

struct Corner {
  std::int64_t x, y;
};

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Position on row y of the edge from a to b (a.y < b.y, a.y <= y <= b.y).
std::int64_t EdgeAt(const Corner& a, const Corner& b, std::int64_t y) {
  return a.x + CeilDiv((y - a.y) * (b.x - a.x), b.y - a.y);
}

}  // namespace

void x_triangle(int x0, int y0, int x1, int y1, int x2, int y2, unsigned Color, unsigned PageBase) {
  Corner c[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
  const std::int64_t cross = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
  if (cross == 0) return;
  std::sort(c, c + 3, [](const Corner& a, const Corner& b) { return a.y < b.y; });
  const Corner& top = c[0];
  const Corner& mid = c[1];
  const Corner& bottom = c[2];

  const xlib::KitState& s = xlib::State();
  const auto color = static_cast<std::uint8_t>(Color);
  const std::int64_t first_row = std::max<std::int64_t>(top.y + 1, s.clip_top);
  const std::int64_t last_row = std::min<std::int64_t>(bottom.y, s.clip_bottom);
  for (std::int64_t y = first_row; y <= last_row; ++y) {
    const std::int64_t long_edge = EdgeAt(top, bottom, y);
    const std::int64_t short_edge = y <= mid.y ? EdgeAt(top, mid, y) : EdgeAt(mid, bottom, y);
    std::int64_t left = std::min(long_edge, short_edge);
    std::int64_t right = std::max(long_edge, short_edge);
    if (left >= right) continue;
    left = std::max<std::int64_t>(left, s.clip_left);
    right = std::min<std::int64_t>(right, s.clip_right - 1);
    if (left > right) continue;
    xlib::FillSpan(PageBase, static_cast<int>(y), static_cast<int>(left), static_cast<int>(right) + 1, color);
  }
}
