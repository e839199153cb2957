// The kit's triangle fill. Its rule decides every pixel of the polygon show:
// - corners sorted by y; nothing when the three corners are collinear (all y equal included);
// - rows from the top corner's y + 1 down to the bottom corner's y (the top row is never drawn);
// - on an edge from (xa, ya) with extents dx, dy, row ya + k lies at xa + ceil(k dx / dy);
// - a row is filled between its two edge positions, both included, only when they differ;
// - rows are clipped to the clip rectangle.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "pc/xlib.h"
#include "pc/xlib_internal.h"

namespace {

struct Corner {
  std::int64_t x, y;
};

// Quotient rounded down and the remainder in [0, b), for b > 0; in 32 bits when the
// operands fit (a much shorter division).
void FloorDivMod(std::int64_t a, std::int64_t b, std::int64_t& q, std::int64_t& r) {
  if (a == static_cast<std::int32_t>(a) && b == static_cast<std::int32_t>(b)) {
    const auto a32 = static_cast<std::int32_t>(a), b32 = static_cast<std::int32_t>(b);
    q = a32 / b32;
    r = a32 % b32;
  } else {
    q = a / b;
    r = a % b;
  }
  if (r < 0) {
    --q;
    r += b;
  }
}

// The edge from a to b (a.y < b.y) row by row: x = a.x + ceil((y - a.y) dx / dy), stepped
// without a division. `error` = (x - a.x) dy - (y - a.y) dx stays in [0, dy).
class EdgeWalk {
 public:
  EdgeWalk(const Corner& a, const Corner& b, std::int64_t y) {
    dy_ = b.y - a.y;
    const std::int64_t dx = b.x - a.x;
    FloorDivMod(dx, dy_, step_, remainder_);
    const std::int64_t k = y - a.y;  // rows below a, 1 <= k <= dy
    std::int64_t offset;
    if (k == 1) {  // the usual start: one row below the corner
      offset = step_ + (remainder_ != 0);
    } else {
      // k * remainder < dy^2 < 2^64: exact in unsigned 64 bits for any int corners.
      const auto part = static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(remainder_);
      const auto divisor = static_cast<std::uint64_t>(dy_);
      offset = k * step_ + static_cast<std::int64_t>(part / divisor + (part % divisor != 0));
    }
    x_ = a.x + offset;
    // The products may pass 64 bits, their difference does not: wrapping arithmetic gives it.
    error_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(offset) * static_cast<std::uint64_t>(dy_) -
                                       static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(dx));
  }
  std::int64_t x() const { return x_; }
  void Next() {  // without a branch: the carry follows the slope's digits, no pattern
    error_ -= remainder_;
    const std::int64_t carry = error_ >> 63;  // -1 when the error went negative
    x_ += step_ - carry;
    error_ += dy_ & carry;
  }

 private:
  std::int64_t x_, error_, dy_, step_, remainder_;
};

// Rows y0..y1 between two edges, each row clipped to clip_left..clip_right and given to
// `fill` as (y, left, right + 1); a row whose two edge positions meet stays empty.
template <typename Fill>
[[gnu::always_inline]] inline void WalkRows(std::int64_t y0, std::int64_t y1, EdgeWalk& a, EdgeWalk& b,
                                            std::int64_t clip_left, std::int64_t clip_right, Fill& fill) {
  for (std::int64_t y = y0; y <= y1; ++y, a.Next(), b.Next()) {
    std::int64_t left = std::min(a.x(), b.x());
    std::int64_t right = std::max(a.x(), b.x());
    if (left >= right) continue;
    left = std::max(left, clip_left);
    right = std::min(right, clip_right);
    if (left > right) continue;
    fill(y, left, right + 1);
  }
}

// Whether three corners lie on one line (the cross product is 0), exactly for any int corners:
// 64 bits while the products cannot overflow, 128 bits else.
bool Collinear(const Corner& a, const Corner& b, const Corner& c) {
  const std::int64_t ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  constexpr std::int64_t kSmall = std::int64_t{1} << 31;
  if (ux > -kSmall && ux < kSmall && uy > -kSmall && uy < kSmall && vx > -kSmall && vx < kSmall && vy > -kSmall &&
      vy < kSmall)
    return ux * vy == uy * vx;
  return static_cast<__int128>(ux) * vy == static_cast<__int128>(uy) * vx;
}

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
  if (Collinear(top, mid, bottom)) return;
  SortByY(top, mid, bottom);

  const xlib::KitState& s = xlib::State();
  const auto color = static_cast<std::uint8_t>(Color);
  const std::int64_t first_row = std::max<std::int64_t>(top.y + 1, s.clip_top);
  const std::int64_t last_row = std::min<std::int64_t>(bottom.y, s.clip_bottom);
  if (first_row > last_row) return;  // also every triangle with top.y == bottom.y
  xlib::Surface surface;
  const std::int64_t clip_left = s.clip_left;
  const std::int64_t clip_right = s.clip_right - 1;

  auto rows = [&](auto&& fill) {
    EdgeWalk long_edge(top, bottom, first_row);
    const std::int64_t upper_end = std::min(mid.y, last_row);  // rows down to mid.y take the edge top-mid
    if (first_row <= upper_end) {
      EdgeWalk short_edge(top, mid, first_row);
      WalkRows(first_row, upper_end, long_edge, short_edge, clip_left, clip_right, fill);
    }
    const std::int64_t lower_start = std::max(first_row, mid.y + 1);
    if (lower_start <= last_row) {
      EdgeWalk short_edge(mid, bottom, lower_start);
      WalkRows(lower_start, last_row, long_edge, short_edge, clip_left, clip_right, fill);
    }
  };

  // Within the page's width and without wrapping, the rows are one block of memory.
  std::uint8_t* block = clip_left >= 0 && clip_right < surface.width() ? surface.Lines(PageBase, first_row, last_row)
                                                                         : nullptr;
  if (block) {
    const std::ptrdiff_t pitch = surface.pitch();
    // Rows of up to 16 pixels (most of them) are rewritten 16 bytes at a time, the bytes past
    // the row unchanged, unless those 16 bytes would pass the end of video memory.
    const std::uint8_t* end = xlib::Video().memory().data() + pc::kVideoMemorySize;
    rows([&](std::int64_t y, std::int64_t x0, std::int64_t x1) {
      std::uint8_t* p = block + (y - first_row) * pitch + x0;
      const auto n = static_cast<std::size_t>(x1 - x0);
      if (n <= 16 && end - p >= 16)
        xlib::FillBytesBlend16(p, n, color);
      else
        std::memset(p, color, n);
    });
  } else {
    rows([&](std::int64_t y, std::int64_t x0, std::int64_t x1) {
      surface.FillSpan(PageBase, y, static_cast<int>(x0), static_cast<int>(x1), color);
    });
  }
}
