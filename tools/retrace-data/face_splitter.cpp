#include "tools/retrace-data/face_splitter.h"

#include "assets/geometry/ear_clipping.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rdata {

namespace {

using Point2 = geometry::Point2;

// True when two edges that do not share a corner cross or touch: such a polygon has no
// inside to cut into triangles.
bool CrossesItself(const std::vector<Point2>& flat) {
  const std::size_t n = flat.size();
  auto side = [](const Point2& a, const Point2& b, const Point2& c) {
    const double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    return (v > 0) - (v < 0);
  };
  auto within = [](const Point2& a, const Point2& b, const Point2& c) {
    return std::min(a[0], b[0]) <= c[0] && c[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= c[1] &&
           c[1] <= std::max(a[1], b[1]);
  };
  for (std::size_t i = 0; i < n; i++) {
    for (std::size_t j = i + 2; j < n; j++) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      const Point2 &a = flat[i], &b = flat[(i + 1) % n], &c = flat[j], &d = flat[(j + 1) % n];
      const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
      if (d1 * d2 < 0 && d3 * d4 < 0) return true;
      if ((d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
          (d4 == 0 && within(a, b, d))) {
        return true;
      }
    }
  }
  return false;
}

std::vector<Point3> PointsOf(const std::vector<int>& piece, const std::vector<Point3>& corners) {
  std::vector<Point3> points;
  for (int i : piece) points.push_back(corners[i]);
  return points;
}

// Joins two pieces across their common edge, if they have one: a runs u then v where b
// runs v then u.
std::optional<std::vector<int>> Join(const std::vector<int>& a, const std::vector<int>& b) {
  for (std::size_t i = 0; i < a.size(); i++) {
    const int u = a[i], v = a[(i + 1) % a.size()];
    for (std::size_t j = 0; j < b.size(); j++) {
      if (b[j] != v || b[(j + 1) % b.size()] != u) continue;
      std::vector<int> joined;
      for (std::size_t k = 0; k < a.size(); k++) joined.push_back(a[(i + 1 + k) % a.size()]);  // v ... u
      for (std::size_t k = 2; k < b.size(); k++) joined.push_back(b[(j + k) % b.size()]);      // after u, before v
      return joined;
    }
  }
  return std::nullopt;
}

bool Drawable(const std::vector<int>& piece, const std::vector<Point3>& corners, int max_corners) {
  if (static_cast<int>(piece.size()) > max_corners) return false;
  const FaceShape shape = AnalyseFace(PointsOf(piece, corners));
  return !shape.degenerate && shape.planar && shape.convex;
}

}  // namespace

void RotateToUsableStart(std::vector<int>& piece, const std::vector<Point3>& corners) {
  const int start = UsableStart(PointsOf(piece, corners));
  if (start > 0) std::rotate(piece.begin(), piece.begin() + start, piece.end());
}

std::optional<std::vector<std::vector<int>>> SplitFace(const std::vector<Point3>& corners, int max_corners) {
  const auto flat = FlattenFace(corners);
  if (CrossesItself(flat)) return std::nullopt;
  auto pieces = geometry::ClipEars(flat);
  if (!pieces) return std::nullopt;
  // Join neighbouring pieces for as long as the result stays drawable: fewer polygons for
  // the show's 300, and no needless seams.
  bool joined_any = true;
  while (joined_any) {
    joined_any = false;
    for (std::size_t i = 0; i < pieces->size() && !joined_any; i++) {
      for (std::size_t j = i + 1; j < pieces->size() && !joined_any; j++) {
        auto joined = Join((*pieces)[i], (*pieces)[j]);
        if (!joined || !Drawable(*joined, corners, max_corners)) continue;
        (*pieces)[i] = std::move(*joined);
        pieces->erase(pieces->begin() + static_cast<std::ptrdiff_t>(j));
        joined_any = true;
      }
    }
  }
  for (auto& piece : *pieces) RotateToUsableStart(piece, corners);
  return pieces;
}

}  // namespace rdata
