/*
 * Builds solids by adding vertices to a Mesh and joining rings of vertex indexes with faces. Block
 * goes through Prism, and Prism and Lathe through Loft; Loft and Tube place a section at each
 * station or frame, join neighbouring rings with Bridge and cap the ends. ConvexHull takes its
 * faces from HullFaces instead. Corner order decides which side is outside, so sections must run
 * counter-clockwise.
 */
#include "assets/objects/shapes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace objects {

RampPattern Solid(int ramp) {
  return [ramp](int, int) { return ramp; };
}

std::vector<Vec3> RegularPolygon(int sides, double radius, double phase) {
  std::vector<Vec3> points;
  for (int i = 0; i < sides; i++) {
    const double a = phase + 2 * kPi * i / sides;
    points.push_back({radius * std::cos(a), radius * std::sin(a), 0});
  }
  return points;
}

// The outline's z is ignored, and the scale applies to the outline but not to the frame's centre.
std::vector<Vec3> Place(const std::vector<Vec3>& outline, const Frame& frame, double scale) {
  std::vector<Vec3> points;
  for (const Vec3& p : outline) points.push_back(frame.centre + frame.ex * (p.x * scale) + frame.ey * (p.y * scale));
  return points;
}

void Bridge(Mesh& mesh, const std::vector<int>& a, const std::vector<int>& b, const RampPattern& ramp, int band,
            bool closed) {
  if (a.size() != b.size()) throw std::invalid_argument("rings of different sizes");
  const std::size_t n = a.size();
  const std::size_t last = closed ? n : n - 1;
  for (std::size_t i = 0; i < last; i++) {
    const std::size_t j = (i + 1) % n;
    const bool a_point = mesh.Position(a[i]) == mesh.Position(a[j]);
    const bool b_point = mesh.Position(b[i]) == mesh.Position(b[j]);
    // Between two collapsed edges, as from pole to pole, there is no area to cover.
    if (a_point && b_point) continue;
    // Forward along ring a, then back along ring b: with b further along ez, this order faces
    // outward.
    mesh.AddFace({a[i], a[j], b[j], b[i]}, ramp(band, static_cast<int>(i)));
  }
}

std::vector<std::vector<int>> Loft(Mesh& mesh, const std::vector<Vec3>& section, const Frame& axes,
                                   const std::vector<Station>& stations, const RampPattern& ramp, int start_cap_ramp,
                                   int end_cap_ramp) {
  if (LoopNormal(section).z <= 0) throw std::invalid_argument("loft section must run counter-clockwise");
  std::vector<std::vector<int>> rings;
  for (const Station& s : stations) {
    if (s.scale == 0) {
      // A pole is one vertex listed once per section corner, so its ring has the size Bridge
      // demands.
      rings.emplace_back(section.size(), mesh.AddVertex(s.centre));
    } else {
      rings.push_back(mesh.AddVertices(Place(section, {s.centre, axes.ex, axes.ey}, s.scale)));
    }
  }
  for (std::size_t k = 0; k + 1 < rings.size(); k++) Bridge(mesh, rings[k], rings[k + 1], ramp, static_cast<int>(k));
  // A cap ramp of 0 means none was given, and the cap takes the colour of the band beside it: with
  // four stations the end cap uses band 2.
  if (stations.front().scale != 0) mesh.AddFaceReversed(rings.front(), start_cap_ramp ? start_cap_ramp : ramp(0, 0));
  if (stations.back().scale != 0) {
    mesh.AddFace(rings.back(), end_cap_ramp ? end_cap_ramp : ramp(static_cast<int>(rings.size()) - 2, 0));
  }
  return rings;
}

std::vector<std::vector<int>> Lathe(Mesh& mesh, const Frame& axes, const std::vector<std::pair<double, double>>& profile,
                                    int sides, const RampPattern& ramp, double phase) {
  const Vec3 ez = Cross(axes.ex, axes.ey);
  std::vector<Station> stations;
  // The section has radius 1, so a station's scale is its radius: (50, -10) gives a ring of radius
  // 50 lying 10 behind the centre along ez, and radius 0 gives a pole.
  for (const auto& [radius, height] : profile) stations.push_back({axes.centre + ez * height, radius});
  return Loft(mesh, RegularPolygon(sides, 1, phase), axes, stations, ramp);
}

std::vector<std::vector<int>> Tube(Mesh& mesh, const std::vector<Vec3>& section, const std::vector<Frame>& path,
                                   const RampPattern& ramp, int start_cap_ramp, int end_cap_ramp) {
  std::vector<std::vector<int>> rings;
  for (const Frame& f : path) rings.push_back(mesh.AddVertices(Place(section, f)));
  for (std::size_t k = 0; k + 1 < rings.size(); k++) Bridge(mesh, rings[k], rings[k + 1], ramp, static_cast<int>(k));
  // Unlike in Loft, a cap ramp of 0 is passed on as it is.
  mesh.AddFaceReversed(rings.front(), start_cap_ramp);
  mesh.AddFace(rings.back(), end_cap_ramp);
  return rings;
}

// The value of from must be below to, or the faces turn inward. A cap_ramp of 0 gives the caps
// side_ramp, through Loft's fallback.
void Prism(Mesh& mesh, const std::vector<Vec3>& outline, const Frame& axes, double from, double to, int side_ramp,
           int cap_ramp) {
  const Vec3 ez = Cross(axes.ex, axes.ey);
  Loft(mesh, outline, axes, {{axes.centre + ez * from, 1}, {axes.centre + ez * to, 1}}, Solid(side_ramp), cap_ramp,
       cap_ramp);
}

void Block(Mesh& mesh, const Frame& axes, Vec3 h, int ramp) {
  Prism(mesh, {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}}, axes, -h.z, h.z, ramp, ramp);
}

// Tries the plane through every three points and keeps those with all points on one side. The work
// grows with the fourth power of the point count, so this suits small sets.
std::vector<std::vector<int>> HullFaces(const std::vector<Vec3>& points) {
  const std::size_t n = points.size();
  double size = 0;
  for (const Vec3& p : points) size = std::max(size, Length(p - points[0]));
  const double tolerance = 1e-6 * std::max(size, 1.0);
  struct Plane {
    Vec3 normal;
    double offset;
  };
  std::vector<Plane> planes;
  for (std::size_t i = 0; i < n; i++) {
    for (std::size_t j = i + 1; j < n; j++) {
      for (std::size_t k = j + 1; k < n; k++) {
        const Vec3 c = Cross(points[j] - points[i], points[k] - points[i]);
        // The cross product measures an area, hence the extra factor of size. Three points in a
        // line fix no plane.
        if (Length(c) < tolerance * size) continue;
        Vec3 normal = Normalize(c);
        bool above = false, below = false;
        for (const Vec3& p : points) {
          const double d = Dot(p - points[i], normal);
          above |= d > tolerance;
          below |= d < -tolerance;
        }
        if (above && below) continue;
        // With points above it the normal looks into the solid, so it is flipped before the offset
        // is taken from it.
        if (above) normal = -normal;
        const double offset = Dot(points[i], normal);
        // A flat side with four corners is found by four triples but must give one face.
        const bool known = std::any_of(planes.begin(), planes.end(), [&](const Plane& q) {
          return Length(q.normal - normal) < 1e-6 && std::fabs(q.offset - offset) < tolerance;
        });
        if (!known) planes.push_back({normal, offset});
      }
    }
  }
  std::vector<std::vector<int>> faces;
  for (const Plane& plane : planes) {
    std::vector<int> on;
    Vec3 centre;
    for (std::size_t i = 0; i < n; i++) {
      if (std::fabs(Dot(points[i], plane.normal) - plane.offset) < tolerance) {
        on.push_back(static_cast<int>(i));
        centre += points[i];
      }
    }
    centre = centre / static_cast<double>(on.size());
    const Vec3 u = Normalize(points[on[0]] - centre);
    const Vec3 v = Cross(plane.normal, u);
    // The axes u, v and the normal are right-handed, so rising angle about the centre runs
    // counter-clockwise seen from outside.
    std::sort(on.begin(), on.end(), [&](int a, int b) {
      const Vec3 pa = points[a] - centre, pb = points[b] - centre;
      return std::atan2(Dot(pa, v), Dot(pa, u)) < std::atan2(Dot(pb, v), Dot(pb, u));
    });
    faces.push_back(std::move(on));
  }
  return faces;
}

void ConvexHull(Mesh& mesh, const std::vector<Vec3>& points, const std::function<int(Vec3 normal, int corners)>& ramp) {
  const std::vector<int> index = mesh.AddVertices(points);
  for (const auto& face : HullFaces(points)) {
    std::vector<int> corners;
    // HullFaces numbers corners by their position in points; the mesh has its own indexes.
    for (int i : face) corners.push_back(index[i]);
    const Vec3 normal = Normalize(Cross(points[face[1]] - points[face[0]], points[face[2]] - points[face[0]]));
    mesh.AddFace(std::move(corners), ramp(normal, static_cast<int>(face.size())));
  }
}

}  // namespace objects
