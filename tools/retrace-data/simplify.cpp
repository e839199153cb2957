/*
 * Reduces a triangle mesh to given limits and builds convex hulls. Simplify hands positions and
 * indexes to meshoptimizer, gives the surviving triangles their ramps from those VertexRamps found
 * on the full mesh, and lets Compact drop unused vertices before it checks the limits. If a limit
 * is still exceeded, it starts again from the full mesh with a lower target. ConvexHull stands
 * apart: it grows a tetrahedron point by point.
 */
#include "tools/retrace-data/simplify.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <meshoptimizer.h>

namespace rdata {

std::vector<int> VertexRamps(const TriangleMesh& mesh) {
  std::vector<int> ramps(mesh.vertices.size(), 1);
  // Starting below 0 lets even a triangle without area set its corners' ramps. The cross product's
  // length is twice the area, which serves as well for comparing; on a tie the earlier triangle
  // stays, and a vertex in no triangle keeps ramp 1.
  std::vector<double> best(mesh.vertices.size(), -1);
  for (std::size_t t = 0; t < mesh.triangles.size(); t++) {
    const auto& tri = mesh.triangles[t];
    const Point3 n = Cross(Sub(mesh.vertices[tri[1]], mesh.vertices[tri[0]]), Sub(mesh.vertices[tri[2]], mesh.vertices[tri[0]]));
    const double area = std::sqrt(Dot(n, n));
    for (int v : tri) {
      if (area > best[v]) {
        best[v] = area;
        ramps[v] = mesh.ramps[t];
      }
    }
  }
  return ramps;
}

TriangleMesh Compact(const TriangleMesh& mesh) {
  // First -1 marks unused and 0 used, then the used ones get their new numbers. If triangles use
  // vertices 0, 2 and 4 of five, the table becomes 0, -1, 1, -1, 2.
  std::vector<int> numbers(mesh.vertices.size(), -1);
  for (const auto& t : mesh.triangles) {
    for (int v : t) numbers[v] = 0;
  }
  TriangleMesh out;
  for (std::size_t i = 0; i < numbers.size(); i++) {
    if (numbers[i] < 0) continue;
    numbers[i] = static_cast<int>(out.vertices.size());
    out.vertices.push_back(mesh.vertices[i]);
  }
  for (std::size_t t = 0; t < mesh.triangles.size(); t++) {
    const auto& tri = mesh.triangles[t];
    out.triangles.push_back({numbers[tri[0]], numbers[tri[1]], numbers[tri[2]]});
    out.ramps.push_back(mesh.ramps[t]);
  }
  return out;
}

TriangleMesh Simplify(const TriangleMesh& mesh, std::size_t max_triangles, std::size_t max_vertices) {
  std::vector<float> positions;
  for (const Point3& p : mesh.vertices) {
    for (double c : p) positions.push_back(static_cast<float>(c));
  }
  std::vector<unsigned> indices;
  for (const auto& t : mesh.triangles) {
    for (int v : t) indices.push_back(static_cast<unsigned>(v));
  }
  const std::vector<int> vertex_ramps = VertexRamps(mesh);
  std::size_t target = std::min(max_triangles, mesh.triangles.size());
  while (target > 0) {
    std::vector<unsigned> kept(indices.size());
    float error = 0;
    // The least change first; where the surface's shape (its borders, its topology) stops
    // that short of the count, clustering that may join parts.
    std::size_t count = meshopt_simplify(kept.data(), indices.data(), indices.size(), positions.data(), mesh.vertices.size(),
                                         3 * sizeof(float), 3 * target, 1.0f, 0, &error);
    if (count > 3 * target) {
      count = meshopt_simplifySloppy(kept.data(), indices.data(), indices.size(), positions.data(), mesh.vertices.size(),
                                     3 * sizeof(float), 3 * target, 1.0f, &error);
    }
    kept.resize(count);
    TriangleMesh out;
    // The kept indexes still refer to the full vertex list, so it is copied whole; this also keeps
    // the double positions rather than the floats passed to the library.
    out.vertices = mesh.vertices;
    for (std::size_t i = 0; i + 2 < kept.size(); i += 3) {
      const std::array<int, 3> tri{int(kept[i]), int(kept[i + 1]), int(kept[i + 2])};
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
      out.triangles.push_back(tri);
      // The ramp most of its corners carry; the first corner's on a tie.
      const int a = vertex_ramps[tri[0]], b = vertex_ramps[tri[1]], c = vertex_ramps[tri[2]];
      // With corner ramps 3, 5, 5 this gives 5; with 3, 5, 3 or three different ramps it gives the
      // first, 3.
      out.ramps.push_back(b == c ? b : a);
    }
    // Unused vertices must go before the test, or they would count against max_vertices.
    out = Compact(out);
    if (out.triangles.size() <= max_triangles && out.vertices.size() <= max_vertices) return out;
    // Falls by a tenth and at least by one, as from 100 to 90 or from 5 to 4, so the loop ends at
    // 0 at the latest.
    target = std::min(target - 1, target * 9 / 10);
  }
  return {};
}

std::vector<std::array<int, 3>> ConvexHull(const std::vector<Point3>& points) {
  if (points.size() < 4) return {};
  double extent = 0;
  for (const Point3& p : points) extent = std::max({extent, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
  const double eps = 1e-9 * std::max(1.0, extent);
  // A first tetrahedron from points far apart.
  std::size_t a = 0;
  // The point smallest in x, then y, then z. From it come b, farthest from a, c, farthest from the
  // line ab, and d, farthest from the plane abc; the early returns catch points that coincide or
  // lie on one line or plane.
  for (std::size_t i = 1; i < points.size(); i++) {
    if (points[i] < points[a]) a = i;
  }
  auto farthest = [&](auto distance) {
    std::size_t best = a;
    double d = -1;
    for (std::size_t i = 0; i < points.size(); i++) {
      const double di = distance(points[i]);
      if (di > d) {
        d = di;
        best = i;
      }
    }
    return std::make_pair(best, d);
  };
  const auto [b, dab] = farthest([&](const Point3& p) { const Point3 d = Sub(p, points[a]); return Dot(d, d); });
  if (dab <= eps * eps) return {};
  const Point3 ab = Sub(points[b], points[a]);
  const auto [c, dc] = farthest([&](const Point3& p) { const Point3 n = Cross(ab, Sub(p, points[a])); return Dot(n, n); });
  const Point3 normal = Cross(ab, Sub(points[c], points[a]));
  const double normal_length = std::sqrt(Dot(normal, normal));
  if (dc <= 0 || normal_length <= eps * eps) return {};
  const auto [d, dd] = farthest([&](const Point3& p) { return std::fabs(Dot(normal, Sub(p, points[a]))) / normal_length; });
  if (dd <= 1e-6 * std::max(1.0, extent)) return {};

  struct Face {
    std::array<int, 3> v;
    Point3 n;
    double offset;
    bool alive;
  };
  std::vector<Face> faces;
  // The mean of the four corners lies inside the tetrahedron and stays inside as the hull grows,
  // so `add` can use it to tell which way is out.
  Point3 inside{};
  for (std::size_t i : {a, b, c, d}) {
    for (int k = 0; k < 3; k++) inside[k] += points[i][k] / 4;
  }
  auto add = [&](int p, int q, int r) {
    Point3 n = Cross(Sub(points[q], points[p]), Sub(points[r], points[p]));
    const double len = std::sqrt(Dot(n, n));
    if (len > 0) {
      for (double& x : n) x /= len;
    }
    Face f{{p, q, r}, n, Dot(n, points[p]), true};
    if (Dot(n, inside) - f.offset > 0) {  // keep the inside behind every face
      std::swap(f.v[1], f.v[2]);
      for (double& x : f.n) x = -x;
      f.offset = -f.offset;
    }
    faces.push_back(f);
  };
  const int ia = int(a), ib = int(b), ic = int(c), id = int(d);
  add(ia, ib, ic);
  add(ia, ib, id);
  add(ia, ic, id);
  add(ib, ic, id);
  // Normals have length 1, so this is a distance, scaled to the largest coordinate: 0.0001 units
  // at 1000. Points nearer to a face than this do not extend the hull.
  const double visible_eps = 1e-7 * std::max(1.0, extent);
  for (std::size_t i = 0; i < points.size(); i++) {
    const Point3& p = points[i];
    std::vector<std::size_t> visible;
    for (std::size_t f = 0; f < faces.size(); f++) {
      if (faces[f].alive && Dot(faces[f].n, p) - faces[f].offset > visible_eps) visible.push_back(f);
    }
    if (visible.empty()) continue;
    // Edges keep their direction. One shared by two visible faces is entered both ways round,
    // while one on the rim of the visible part is entered once; only the rim gets new faces.
    std::set<std::pair<int, int>> edges;
    for (std::size_t f : visible) {
      const auto& v = faces[f].v;
      for (int k = 0; k < 3; k++) edges.insert({v[k], v[(k + 1) % 3]});
      // Dead faces stay in the list so that the indexes in `visible` hold; they are left out at
      // the end.
      faces[f].alive = false;
    }
    for (const auto& [from, to] : edges) {
      if (edges.count({to, from}) == 0) {  // on the horizon: the face beyond stays
        Point3 n = Cross(Sub(points[to], points[from]), Sub(p, points[from]));
        const double len = std::sqrt(Dot(n, n));
        if (len > 0) {
          for (double& x : n) x /= len;
        }
        // Keeping the edge's direction from the removed face keeps the winding outward, so no
        // turning is needed here as in `add`.
        faces.push_back({{from, to, int(i)}, n, Dot(n, points[from]), true});
      }
    }
  }
  std::vector<std::array<int, 3>> hull;
  for (const Face& f : faces) {
    if (f.alive) hull.push_back(f.v);
  }
  return hull;
}

}  // namespace rdata
