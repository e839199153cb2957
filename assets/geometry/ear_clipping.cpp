/*
 * Cuts a polygon into triangles by repeatedly taking off an ear: a corner that turns left and
 * whose triangle holds no other corner of the ring. The ring holds indexes into the input and
 * loses one per pass, so the loop ends. The input needs at least three points, since the last step
 * reads ring[0] to ring[2].
 */
#include "assets/geometry/ear_clipping.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

// Twice the signed area of p, c, q, positive for a left turn at c: (0,0), (4,0), (4,3) gives 4 * 3
// - 0 * 0 = 12.
double Cross(const Point2& p, const Point2& c, const Point2& q) {
  return (c[0] - p[0]) * (q[1] - c[1]) - (c[1] - p[1]) * (q[0] - c[0]);
}

// Inside or on the edges of the counter-clockwise triangle a, b, c.
bool InTriangle(const Point2& x, const Point2& a, const Point2& b, const Point2& c) {
  return Cross(a, b, x) >= 0 && Cross(b, c, x) >= 0 && Cross(c, a, x) >= 0;
}

bool Same(const Point2& a, const Point2& b) { return a[0] == b[0] && a[1] == b[1]; }

}  // namespace

std::optional<std::vector<std::vector<int>>> ClipEars(const std::vector<Point2>& flat) {
  std::vector<int> ring(flat.size());
  for (std::size_t i = 0; i < ring.size(); i++) ring[i] = static_cast<int>(i);
  std::vector<std::vector<int>> triangles;
  double scale = 0;
  for (const Point2& p : flat) scale = std::max({scale, std::fabs(p[0]), std::fabs(p[1])});
  // Cross products grow with the square of the coordinates, so the tolerance does too: a scale of
  // 200 gives 4e-5.
  const double flat_enough = 1e-9 * std::max(1.0, scale * scale);
  while (ring.size() > 3) {
    const std::size_t m = ring.size();
    bool cut = false;
    for (std::size_t i = 0; i < m && !cut; i++) {
      const int p = ring[(i + m - 1) % m], c = ring[i], q = ring[(i + 1) % m];
      if (Cross(flat[p], flat[c], flat[q]) <= flat_enough) continue;
      bool empty = true;
      for (int other : ring) {
        if (other == p || other == c || other == q) continue;
        const Point2& x = flat[other];
        // A different index at the same position would count as inside, since InTriangle includes
        // the edges, and would block ears where the outline touches itself.
        if (Same(x, flat[p]) || Same(x, flat[c]) || Same(x, flat[q])) continue;
        if (InTriangle(x, flat[p], flat[c], flat[q])) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      triangles.push_back({p, c, q});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
    }
    // Runs only when no ear was found.
    for (std::size_t i = 0; i < m && !cut; i++) {
      const int p = ring[(i + m - 1) % m], c = ring[i], q = ring[(i + 1) % m];
      if (std::fabs(Cross(flat[p], flat[c], flat[q])) <= flat_enough) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        cut = true;
      }
    }
    if (!cut) return std::nullopt;
  }
  if (Cross(flat[ring[0]], flat[ring[1]], flat[ring[2]]) > flat_enough) triangles.push_back(ring);
  if (triangles.empty()) return std::nullopt;
  return triangles;
}

}  // namespace geometry
