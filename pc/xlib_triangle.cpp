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

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The edge from a to b (a.y < b.y) row by row: x = a.x + ceil((y - a.y) dx / dy), stepped
// without a division. `error` = (x - a.x) dy - (y - a.y) dx stays in [0, dy).
class EdgeWalk {
 public:
  EdgeWalk(const Corner& a, const Corner& b, std::int64_t y) {
    dy_ = b.y - a.y;
    const std::int64_t dx = b.x - a.x;
    step_ = FloorDiv(dx, dy_);
    remainder_ = dx - step_ * dy_;
    const std::int64_t n = (y - a.y) * dx;
    const std::int64_t offset = CeilDiv(n, dy_);
    x_ = a.x + offset;
    error_ = offset * dy_ - n;
  }
  std::int64_t x() const { return x_; }
  void Next() {
    x_ += step_;
    error_ -= remainder_;
    if (error_ < 0) {
      ++x_;
      error_ += dy_;
    }
  }

 private:
  std::int64_t x_, error_, dy_, step_, remainder_;
};

// Sorts three corners by y. Corners of equal y may come in either order: the rows drawn
// depend only on the pair of edges, which is the same either way.
void SortByY(Corner& a, Corner& b, Corner& c) {
  if (b.y < a.y) std::swap(a, b);
  if (c.y < b.y) std::swap(b, c);
  if (b.y < a.y) std::swap(a, b);
}

}  // namespace

void x_triangle(int x0, int y0, int x1, int y1, int x2, int y2, unsigned Color, unsigned PageBase) {
  Corner top{x0, y0}, mid{x1, y1}, bottom{x2, y2};
  const std::int64_t cross = (mid.x - top.x) * (bottom.y - top.y) - (mid.y - top.y) * (bottom.x - top.x);
  if (cross == 0) return;
  SortByY(top, mid, bottom);

  const xlib::KitState& s = xlib::State();
  const auto color = static_cast<std::uint8_t>(Color);
  const std::int64_t first_row = std::max<std::int64_t>(top.y + 1, s.clip_top);
  const std::int64_t last_row = std::min<std::int64_t>(bottom.y, s.clip_bottom);
  if (first_row > last_row) return;  // also every triangle with top.y == bottom.y
  xlib::Surface surface;
  EdgeWalk long_edge(top, bottom, first_row);
  bool upper = first_row <= mid.y;  // rows down to mid.y take the edge top-mid
  EdgeWalk short_edge = upper ? EdgeWalk(top, mid, first_row) : EdgeWalk(mid, bottom, first_row);
  for (std::int64_t y = first_row; y <= last_row; ++y, long_edge.Next(), short_edge.Next()) {
    if (upper && y > mid.y) {
      upper = false;
      short_edge = EdgeWalk(mid, bottom, y);
    }
    std::int64_t left = std::min(long_edge.x(), short_edge.x());
    std::int64_t right = std::max(long_edge.x(), short_edge.x());
    if (left >= right) continue;
    left = std::max<std::int64_t>(left, s.clip_left);
    right = std::min<std::int64_t>(right, s.clip_right - 1);
    if (left > right) continue;
    surface.FillSpan(PageBase, y, static_cast<int>(left), static_cast<int>(right) + 1, color);
  }
}
