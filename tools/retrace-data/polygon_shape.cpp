/*
 * Measures polygon faces in space: whether they are degenerate, flat and convex, and how they look
 * when laid in their own plane. AnalyseFace leads: it takes a tolerance from the face's size,
 * looks for corners that span a plane, measures the distance from that plane, then has FlattenFace
 * project the corners and adds up the turns along the outline. The normal comes from the order of
 * the corners, so a convex face turns left in the flat view whichever way it winds in space.
 */
#include "tools/retrace-data/polygon_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rdata {

Point3 Sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }

namespace {

bool SamePoint(const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return a[0] == b[0] && a[1] == b[1];
}

}  // namespace

double ShapeTolerance(const std::vector<Point3>& corners) {
  double extent = 0;
  for (std::size_t i = 0; i < corners.size(); i++) {
    for (std::size_t j = i + 1; j < corners.size(); j++) extent = std::max(extent, Length(Sub(corners[i], corners[j])));
  }
  // One hundredth of the greatest distance between two corners, but at least 1: an extent of 300
  // allows 3, an extent of 50 allows 1.
  return std::max(1.0, 0.01 * extent);
}

// Sums over the edges, so collinear or repeated corners do no harm and dents are allowed. The
// length is twice the enclosed area: a unit square in x and y, counterclockwise, gives (0, 0, 2).
Point3 NewellNormal(const std::vector<Point3>& corners) {
  Point3 n{0, 0, 0};
  for (std::size_t i = 0; i < corners.size(); i++) {
    const Point3& a = corners[i];
    const Point3& b = corners[(i + 1) % corners.size()];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return n;
}

// Finds the first corner that is not in line with the next two, wrapping round at the end, or -1
// if there is none. For (0,0,0), (1,0,0), (2,0,0), (2,2,0) the answer is 1.
int UsableStart(const std::vector<Point3>& corners) {
  const std::size_t n = corners.size();
  for (std::size_t k = 0; k < n; k++) {
    const Point3& a = corners[k];
    const Point3 c = Cross(Sub(corners[(k + 1) % n], a), Sub(corners[(k + 2) % n], a));
    if (c[0] != 0 || c[1] != 0 || c[2] != 0) return static_cast<int>(k);
  }
  return -1;
}

std::vector<std::array<double, 2>> FlattenFace(const std::vector<Point3>& corners) {
  Point3 normal = NewellNormal(corners);
  double length = Length(normal);
  std::vector<std::array<double, 2>> flat;
  if (length == 0) {
    // No area overall (a polygon crossing itself with equal lobes): the plane of the
    // first corners that span one serves.
    const int k = UsableStart(corners);
    if (k < 0) {
      // All corners lie on one line, so no plane can be chosen; z is simply dropped.
      for (const Point3& p : corners) flat.push_back({p[0], p[1]});
      return flat;
    }
    const std::size_t n = corners.size();
    const Point3& a = corners[static_cast<std::size_t>(k)];
    normal = Cross(Sub(corners[(static_cast<std::size_t>(k) + 1) % n], a), Sub(corners[(static_cast<std::size_t>(k) + 2) % n], a));
    length = Length(normal);
  }
  const Point3 n{normal[0] / length, normal[1] / length, normal[2] / length};
  // Any direction across the normal, then the third axis so that (u, v, n) is right-handed.
  const Point3 helper = std::fabs(n[0]) < 0.6 ? Point3{1, 0, 0} : Point3{0, 1, 0};
  // The helper is never parallel to n: the x axis is used only when n[0] is below 0.6, and
  // otherwise n[1] is at most 0.8. This product is therefore at least 0.6 long and can be divided
  // by.
  Point3 u = Cross(helper, n);
  const double ul = Length(u);
  u = {u[0] / ul, u[1] / ul, u[2] / ul};
  const Point3 v = Cross(n, u);
  for (const Point3& p : corners) flat.push_back({Dot(p, u), Dot(p, v)});
  return flat;
}

FaceShape AnalyseFace(const std::vector<Point3>& corners) {
  FaceShape shape;
  const std::size_t n = corners.size();
  shape.tolerance = ShapeTolerance(corners);
  if (n < 3) {
    shape.degenerate = shape.start_collinear = true;
    return shape;
  }
  const int start = UsableStart(corners);
  // True for -1 as well as for a later corner: in both cases the first three corners span no
  // plane.
  shape.start_collinear = start != 0;
  if (start < 0) {
    shape.degenerate = true;
    shape.planar = shape.convex = false;
    return shape;
  }
  const Point3 normal = NewellNormal(corners);
  const double length = Length(normal);
  // Corners off one line but no area overall: the polygon crosses itself and its two
  // halves cancel out.
  if (length < 1e-9) {
    shape.convex = false;
    return shape;
  }
  Point3 centre{0, 0, 0};
  for (const Point3& p : corners) {
    for (int k = 0; k < 3; k++) centre[k] += p[k] / static_cast<double>(n);
  }
  for (const Point3& p : corners) {
    // The normal is not of unit length, hence the division. A square of side 100 with corners 2
    // above and 2 below in turn deviates by 2, more than its tolerance of about 1.4, and is not
    // planar.
    shape.plane_deviation = std::max(shape.plane_deviation, std::fabs(Dot(Sub(p, centre), normal)) / length);
  }
  shape.planar = shape.plane_deviation <= shape.tolerance;

  // Convex and winding once: every turn goes left (or straight, or inward by no more than
  // the tolerance), and the turns add up to one full turn.
  const auto flat = FlattenFace(corners);
  std::vector<std::array<double, 2>> ring;
  for (std::size_t i = 0; i < n; i++) {
    // Repeated corners are left out because an edge of no length has no direction: atan2 would
    // give 0 at both copies and the turn there would be lost.
    if (ring.empty() || !SamePoint(ring.back(), flat[i])) ring.push_back(flat[i]);
  }
  while (ring.size() > 1 && SamePoint(ring.front(), ring.back())) ring.pop_back();
  double turning = 0;
  const std::size_t m = ring.size();
  for (std::size_t i = 0; i < m; i++) {
    const auto& p = ring[(i + m - 1) % m];
    const auto& c = ring[i];
    const auto& q = ring[(i + 1) % m];
    const double ax = c[0] - p[0], ay = c[1] - p[1], bx = q[0] - c[0], by = q[1] - c[1];
    const double cross = ax * by - ay * bx;
    // The signed angle from one edge to the next; a square adds four quarter turns.
    turning += std::atan2(cross, ax * bx + ay * by);
    if (cross < 0) {
      const double chord = std::hypot(q[0] - p[0], q[1] - p[1]);
      // cross is twice the area of the triangle p, c, q, so dividing by the chord gives how far c
      // lies inward of it. A cross of -5 over a chord of 10 is a dent of 0.5, within the smallest
      // tolerance.
      if (chord == 0 || -cross / chord > shape.tolerance) shape.convex = false;
    }
  }
  // Left turns alone are not enough: a five-pointed star drawn in one stroke turns left at each
  // point but adds up to two full turns. The slack of 0.5 absorbs rounding and is far below the
  // full turn that separates such cases.
  if (std::fabs(turning - 2 * std::numbers::pi) > 0.5) shape.convex = false;
  return shape;
}

}  // namespace rdata
