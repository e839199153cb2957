#include "assets/objects/mesh.h"

#include "assets/geometry/ear_clipping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace objects {

namespace {

// Two corners closer than this (in units, after the projection onto the face's plane) are
// the same point; a turn whose cross product is below it is a straight run.
constexpr double kEpsilon = 1e-6;

struct Basis {
  Vec3 u, v;  // u x v points along the face's normal, so counter-clockwise stays so in 2D
};

Basis PlaneBasis(Vec3 normal) {
  const Vec3 n = Normalize(normal);
  const Vec3 helper = std::fabs(n.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  const Vec3 u = Normalize(Cross(helper, n));
  return {u, Cross(n, u)};
}

struct Point2 {
  double x, y;
};

double Turn(Point2 a, Point2 b, Point2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Cuts a simple counter-clockwise loop into triangles; returns triples of positions in
// the loop.
std::vector<std::array<int, 3>> ClipEars(const std::vector<Point2>& loop) {
  std::vector<geometry::Point2> flat;
  for (const Point2& p : loop) flat.push_back({p.x, p.y});
  const auto cut = geometry::ClipEars(flat);
  if (!cut) throw std::invalid_argument("face outline crosses itself");
  std::vector<std::array<int, 3>> triangles;
  for (const auto& t : *cut) triangles.push_back({t[0], t[1], t[2]});
  return triangles;
}

bool ConvexPiece(const std::vector<int>& piece, const std::vector<Point2>& loop) {
  const std::size_t n = piece.size();
  for (std::size_t i = 0; i < n; i++) {
    if (Turn(loop[piece[i]], loop[piece[(i + 1) % n]], loop[piece[(i + 2) % n]]) < -kEpsilon) return false;
  }
  return true;
}

// Joins two pieces across their shared edge if the result is convex and small enough.
bool TryMerge(std::vector<int>& a, const std::vector<int>& b, const std::vector<Point2>& loop) {
  const std::size_t na = a.size(), nb = b.size();
  if (na + nb - 2 > static_cast<std::size_t>(kMaxCorners)) return false;
  for (std::size_t i = 0; i < na; i++) {
    const int p = a[i], q = a[(i + 1) % na];
    for (std::size_t j = 0; j < nb; j++) {
      if (b[j] != q || b[(j + 1) % nb] != p) continue;
      // a runs ... p q ..., b runs ... q p ...: the union follows a up to p, then b from
      // p round to q, then a on from q.
      std::vector<int> joined;
      for (std::size_t k = 0; k <= i; k++) joined.push_back(a[k]);
      for (std::size_t k = 2; k < nb; k++) joined.push_back(b[(j + k) % nb]);
      for (std::size_t k = i + 1; k < na; k++) joined.push_back(a[k]);
      if (!ConvexPiece(joined, loop)) return false;
      a = std::move(joined);
      return true;
    }
  }
  return false;
}

}  // namespace

Vec3 LoopNormal(const std::vector<Vec3>& loop) {
  Vec3 n;
  for (std::size_t i = 0; i < loop.size(); i++) {
    const Vec3 a = loop[i], b = loop[(i + 1) % loop.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

double OutOfPlane(const std::vector<Vec3>& loop) {
  const Vec3 n = Cross(loop[1] - loop[0], loop[2] - loop[0]);
  const double len = Length(n);
  if (len == 0) return std::numeric_limits<double>::infinity();
  double worst = 0;
  for (const Vec3& p : loop) worst = std::max(worst, std::fabs(Dot(p - loop[0], n)) / len);
  return worst;
}

bool IsConvex(const std::vector<Vec3>& loop, Vec3 normal) {
  const Basis basis = PlaneBasis(normal);
  const std::size_t n = loop.size();
  std::vector<Point2> flat;
  for (const Vec3& p : loop) flat.push_back({Dot(p, basis.u), Dot(p, basis.v)});
  double winding = 0;
  for (std::size_t i = 0; i < n; i++) {
    const Point2 a = flat[i], b = flat[(i + 1) % n], c = flat[(i + 2) % n];
    if (Turn(a, b, c) < -kEpsilon) return false;
    winding += std::atan2(Turn(a, b, c), (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y));
  }
  return std::fabs(winding - 2 * kPi) < 1e-6;
}

int Mesh::AddVertex(Vec3 p) {
  std::array<std::int16_t, 3> v{};
  const double c[3] = {p.x * scale_, p.y * scale_, p.z * scale_};
  for (int i = 0; i < 3; i++) {
    const long r = std::lround(c[i]);
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max()) {
      throw std::out_of_range("vertex coordinate beyond 16 bits");
    }
    v[i] = static_cast<std::int16_t>(r);
  }
  vertices_.push_back(v);
  return static_cast<int>(vertices_.size()) - 1;
}

std::vector<int> Mesh::AddVertices(const std::vector<Vec3>& points) {
  std::vector<int> indexes;
  for (const Vec3& p : points) indexes.push_back(AddVertex(p));
  return indexes;
}

Vec3 Mesh::Position(int index) const {
  const auto& v = vertices_.at(static_cast<std::size_t>(index));
  return {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
}

void Mesh::AddFaceReversed(std::vector<int> corners, int ramp) {
  std::reverse(corners.begin(), corners.end());
  AddFace(std::move(corners), ramp);
}

void Mesh::AddFace(std::vector<int> corners, int ramp) {
  if (ramp < kFirstRamp || ramp > kLastRamp) throw std::invalid_argument("ramp out of range");
  std::vector<int> kept;
  for (int c : corners) {
    Position(c);  // range check
    if (!kept.empty() && Position(kept.back()) == Position(c)) continue;
    kept.push_back(c);
  }
  while (kept.size() > 1 && Position(kept.front()) == Position(kept.back())) kept.pop_back();
  if (kept.size() < 3) throw std::invalid_argument("face with fewer than three distinct corners");

  std::vector<Vec3> loop;
  for (int c : kept) loop.push_back(Position(c));
  const Vec3 normal = LoopNormal(loop);
  if (Length(normal) < kEpsilon) throw std::invalid_argument("face without area");
  const Vec3 unit = Normalize(normal);
  Vec3 centre;
  for (const Vec3& p : loop) centre += p / static_cast<double>(loop.size());
  double bend = 0;
  for (const Vec3& p : loop) bend = std::max(bend, std::fabs(Dot(p - centre, unit)));

  if (bend <= kPlanarTolerance / 2) {
    AddFlatFace(std::move(kept), normal, ramp);
  } else if (kept.size() == 4) {
    // Fold a bent quad along the diagonal that makes a ridge rather than a valley.
    const Vec3 a = loop[0], b = loop[1], c = loop[2], d = loop[3];
    if (Dot(d - a, Cross(b - a, c - a)) <= 0) {
      Emit({kept[0], kept[1], kept[2]}, ramp);
      Emit({kept[0], kept[2], kept[3]}, ramp);
    } else {
      Emit({kept[0], kept[1], kept[3]}, ramp);
      Emit({kept[1], kept[2], kept[3]}, ramp);
    }
  } else {
    AddTriangulated(kept, normal, ramp);
  }
}

void Mesh::AddFlatFace(std::vector<int> corners, Vec3 normal, int ramp) {
  std::vector<Vec3> loop;
  for (int c : corners) loop.push_back(Position(c));
  if (corners.size() <= static_cast<std::size_t>(kMaxCorners) && IsConvex(loop, normal)) {
    Emit(std::move(corners), ramp);
    return;
  }
  // Concave or too many corners: clip into triangles, then join neighbours back into the
  // largest convex pieces the format allows.
  const Basis basis = PlaneBasis(normal);
  std::vector<int> turning;  // corners where the outline really turns
  for (std::size_t i = 0; i < corners.size(); i++) {
    const std::size_t n = corners.size();
    const Vec3 a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
    if (Length(Cross(b - a, c - b)) > kEpsilon) turning.push_back(static_cast<int>(i));
  }
  std::vector<Point2> flat;
  for (int i : turning) flat.push_back({Dot(loop[i], basis.u), Dot(loop[i], basis.v)});
  std::vector<std::vector<int>> pieces;
  for (const auto& t : ClipEars(flat)) pieces.push_back({t[0], t[1], t[2]});
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < pieces.size() && !merged; i++) {
      for (std::size_t j = i + 1; j < pieces.size() && !merged; j++) {
        if (TryMerge(pieces[i], pieces[j], flat)) {
          pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
    }
  }
  for (const auto& piece : pieces) {
    std::vector<int> face;
    for (int k : piece) face.push_back(corners[turning[k]]);
    Emit(std::move(face), ramp);
  }
}

void Mesh::AddTriangulated(const std::vector<int>& corners, Vec3 normal, int ramp) {
  const Basis basis = PlaneBasis(normal);
  std::vector<Point2> flat;
  for (int c : corners) flat.push_back({Dot(Position(c), basis.u), Dot(Position(c), basis.v)});
  for (const auto& t : ClipEars(flat)) Emit({corners[t[0]], corners[t[1]], corners[t[2]]}, ramp);
}

void Mesh::Emit(std::vector<int> corners, int ramp) {
  // The first three corners give the face its normal and decide its facing on screen, so
  // start the list at the corner whose triangle with the next two is widest.
  const std::size_t n = corners.size();
  std::size_t best = 0;
  double best_area = -1;
  for (std::size_t r = 0; r < n; r++) {
    const Vec3 a = Position(corners[r]), b = Position(corners[(r + 1) % n]), c = Position(corners[(r + 2) % n]);
    const double area = Length(Cross(b - a, c - a));
    if (area > best_area + kEpsilon) {
      best_area = area;
      best = r;
    }
  }
  if (best_area < kEpsilon) throw std::invalid_argument("face without area");
  std::rotate(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(best), corners.end());
  std::vector<Vec3> loop;
  for (int c : corners) loop.push_back(Position(c));
  if (n > 3 && OutOfPlane(loop) > kPlanarTolerance) {
    AddTriangulated(corners, LoopNormal(loop), ramp);
    return;
  }
  faces_.push_back({std::move(corners), ramp});
}

}  // namespace objects
