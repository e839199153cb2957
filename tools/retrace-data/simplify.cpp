#include "tools/retrace-data/simplify.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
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

namespace {

// The triangles with corners renumbered by `numbers`, leaving out those that lose a corner
// and repeats of one triangle (in any rotation); ramps as `ramp_of` gives them.
TriangleMesh Remapped(const TriangleMesh& mesh, const std::vector<int>& numbers, const std::vector<Point3>& vertices,
                      const std::function<int(std::size_t)>& ramp_of) {
  TriangleMesh out;
  out.vertices = vertices;
  std::set<std::array<int, 3>> seen;
  for (std::size_t t = 0; t < mesh.triangles.size(); t++) {
    std::array<int, 3> tri{numbers[mesh.triangles[t][0]], numbers[mesh.triangles[t][1]], numbers[mesh.triangles[t][2]]};
    if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
    std::array<int, 3> key = tri;
    std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
    if (!seen.insert(key).second) continue;
    out.triangles.push_back(tri);
    out.ramps.push_back(ramp_of(t));
  }
  return out;
}

// One vertex for each cell of a grid of `cells` along the longest side of the box: the
// vertex nearest the middle of those in the cell. Triangles within one cell vanish, so
// parts that lie apart are drawn together as the grid coarsens.
TriangleMesh Clustered(const TriangleMesh& mesh, const std::vector<int>& vertex_ramps, int cells) {
  Point3 low = mesh.vertices[0], high = mesh.vertices[0];
  for (const Point3& p : mesh.vertices) {
    for (int k = 0; k < 3; k++) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }
  const double side = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 1e-12}) / cells;
  std::map<std::array<int, 3>, std::vector<int>> members;
  std::vector<std::array<int, 3>> cell_of(mesh.vertices.size());
  for (std::size_t v = 0; v < mesh.vertices.size(); v++) {
    std::array<int, 3> cell{};
    for (int k = 0; k < 3; k++) cell[k] = std::min(cells - 1, static_cast<int>((mesh.vertices[v][k] - low[k]) / side));
    cell_of[v] = cell;
    members[cell].push_back(static_cast<int>(v));
  }
  std::map<std::array<int, 3>, int> chosen;
  for (const auto& [cell, list] : members) {
    Point3 middle{0, 0, 0};
    for (int v : list) {
      for (int k = 0; k < 3; k++) middle[k] += mesh.vertices[v][k] / static_cast<double>(list.size());
    }
    int best = list[0];
    double nearest = std::numeric_limits<double>::infinity();
    for (int v : list) {
      const Point3 d = Sub(mesh.vertices[v], middle);
      if (Dot(d, d) < nearest) {
        nearest = Dot(d, d);
        best = v;
      }
    }
    chosen[cell] = best;
  }
  std::vector<int> numbers(mesh.vertices.size());
  for (std::size_t v = 0; v < numbers.size(); v++) numbers[v] = chosen[cell_of[v]];
  const TriangleMesh out = Remapped(mesh, numbers, mesh.vertices, [&](std::size_t t) {
    const auto& tri = mesh.triangles[t];
    const int a = vertex_ramps[numbers[tri[0]]], b = vertex_ramps[numbers[tri[1]]], c = vertex_ramps[numbers[tri[2]]];
    return b == c ? b : a;
  });
  return Compact(out);
}

bool Within(const TriangleMesh& mesh, std::size_t max_triangles, std::size_t max_vertices) {
  return !mesh.triangles.empty() && mesh.triangles.size() <= max_triangles && mesh.vertices.size() <= max_vertices;
}

// The triangles of each part of the mesh: those joined by shared corners.
std::vector<std::vector<std::size_t>> Parts(const TriangleMesh& mesh) {
  std::vector<int> parent(mesh.vertices.size());
  for (std::size_t i = 0; i < parent.size(); i++) parent[i] = static_cast<int>(i);
  const std::function<int(int)> root = [&](int v) { return parent[v] == v ? v : parent[v] = root(parent[v]); };
  for (const auto& t : mesh.triangles) {
    parent[root(t[1])] = root(t[0]);
    parent[root(t[2])] = root(t[0]);
  }
  std::map<int, std::vector<std::size_t>> parts;
  for (std::size_t t = 0; t < mesh.triangles.size(); t++) parts[root(mesh.triangles[t][0])].push_back(t);
  std::vector<std::vector<std::size_t>> out;
  for (auto& [r, list] : parts) out.push_back(std::move(list));
  return out;
}

TriangleMesh Only(const TriangleMesh& mesh, const std::vector<std::size_t>& triangles) {
  TriangleMesh out;
  out.vertices = mesh.vertices;
  for (std::size_t t : triangles) {
    out.triangles.push_back(mesh.triangles[t]);
    out.ramps.push_back(mesh.ramps[t]);
  }
  return Compact(out);
}

// Both meshes in one, the second's vertices after the first's.
TriangleMesh Joined(TriangleMesh a, const TriangleMesh& b) {
  const int offset = static_cast<int>(a.vertices.size());
  a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
  for (std::size_t t = 0; t < b.triangles.size(); t++) {
    a.triangles.push_back({b.triangles[t][0] + offset, b.triangles[t][1] + offset, b.triangles[t][2] + offset});
    a.ramps.push_back(b.ramps[t]);
  }
  return a;
}

// The parts a grid of cells `side` wide draws onto a line: thinner than a cell across two
// of their sides, and at least two cells long (a sword, an antenna, a handle).
std::vector<std::vector<std::size_t>> ThinParts(const TriangleMesh& mesh, double side) {
  std::vector<std::vector<std::size_t>> thin;
  for (auto& part : Parts(mesh)) {
    Point3 low = mesh.vertices[mesh.triangles[part[0]][0]], high = low;
    for (std::size_t t : part) {
      for (int v : mesh.triangles[t]) {
        for (int k = 0; k < 3; k++) {
          low[k] = std::min(low[k], mesh.vertices[v][k]);
          high[k] = std::max(high[k], mesh.vertices[v][k]);
        }
      }
    }
    std::array<double, 3> size{high[0] - low[0], high[1] - low[1], high[2] - low[2]};
    std::sort(size.begin(), size.end());
    if (size[1] < side && size[2] >= 2 * side) thin.push_back(std::move(part));
  }
  return thin;
}

TriangleMesh SimplifyWithin(const TriangleMesh& mesh, std::size_t max_triangles, std::size_t max_vertices, bool keep_thin);

// The clustered mesh with its thin parts kept, each simplified on its own, when they take
// no more than a quarter of the budget; empty when they would take more.
TriangleMesh KeepingThinParts(const TriangleMesh& mesh, double side, std::size_t max_triangles, std::size_t max_vertices) {
  const auto thin = ThinParts(mesh, side);
  if (thin.empty()) return {};
  constexpr std::size_t kTrianglesAPart = 12;  // a box, as a stick is drawn
  TriangleMesh parts;
  std::vector<bool> in_thin(mesh.triangles.size(), false);
  for (const auto& part : thin) {
    for (std::size_t t : part) in_thin[t] = true;
    parts = Joined(std::move(parts), SimplifyWithin(Only(mesh, part), kTrianglesAPart, 2 * kTrianglesAPart, false));
  }
  if (parts.triangles.size() * 4 > max_triangles || parts.vertices.size() * 4 > max_vertices) return {};
  std::vector<std::size_t> others;
  for (std::size_t t = 0; t < mesh.triangles.size(); t++) {
    if (!in_thin[t]) others.push_back(t);
  }
  if (others.empty()) return parts;
  const TriangleMesh rest = SimplifyWithin(Only(mesh, others), max_triangles - parts.triangles.size(),
                                           max_vertices - parts.vertices.size(), false);
  if (rest.triangles.empty()) return {};
  return Joined(rest, parts);
}

}  // namespace

TriangleMesh WeldedWithin(const TriangleMesh& mesh, double distance) {
  // Points of one cell of a grid `distance` wide are one: the first of them stands for all.
  std::map<std::array<long long, 3>, int> first;
  std::vector<int> numbers(mesh.vertices.size());
  for (std::size_t v = 0; v < mesh.vertices.size(); v++) {
    std::array<long long, 3> cell{};
    for (int k = 0; k < 3; k++) cell[k] = std::llround(mesh.vertices[v][k] / distance);
    numbers[v] = first.emplace(cell, static_cast<int>(v)).first->second;
  }
  return Compact(Remapped(mesh, numbers, mesh.vertices, [&](std::size_t t) { return mesh.ramps[t]; }));
}

TriangleMesh Simplify(const TriangleMesh& mesh, std::size_t max_triangles, std::size_t max_vertices) {
  return SimplifyWithin(mesh, max_triangles, max_vertices, true);
}

namespace {

TriangleMesh SimplifyWithin(const TriangleMesh& mesh, std::size_t max_triangles, std::size_t max_vertices, bool keep_thin) {
  if (mesh.triangles.empty()) return {};
  std::vector<float> positions;
  for (const Point3& p : mesh.vertices) {
    for (double c : p) positions.push_back(static_cast<float>(c));
  }
  std::vector<unsigned> indices;
  for (const auto& t : mesh.triangles) {
    for (int v : t) indices.push_back(static_cast<unsigned>(v));
  }
  const std::vector<int> vertex_ramps = VertexRamps(mesh);
  // The least change first: edge collapses that keep the surface's shape and topology.
  std::size_t target = std::min(max_triangles, mesh.triangles.size());
  for (int round = 0; round < 8 && target > 0; round++) {
    std::vector<unsigned> kept(indices.size());
    float error = 0;
    const std::size_t count = meshopt_simplify(kept.data(), indices.data(), indices.size(), positions.data(), mesh.vertices.size(),
                                               3 * sizeof(float), 3 * target, 1.0f, 0, &error);
    if (count > 3 * max_triangles) break;  // the topology stops it short: parts that cannot be joined
    kept.resize(count);
    TriangleMesh out;
    out.vertices = mesh.vertices;
    for (std::size_t i = 0; i + 2 < kept.size(); i += 3) {
      const std::array<int, 3> tri{int(kept[i]), int(kept[i + 1]), int(kept[i + 2])};
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
      out.triangles.push_back(tri);
      // The ramp most of its corners carry; the first corner's on a tie.
      const int a = vertex_ramps[tri[0]], b = vertex_ramps[tri[1]], c = vertex_ramps[tri[2]];
      out.ramps.push_back(b == c ? b : a);
    }
    out = Compact(out);
    if (Within(out, max_triangles, max_vertices)) return out;
    target = std::min(target - 1, target * 9 / 10);
  }
  // Many parts (or a shape whose topology will not give way): cluster the vertices on a
  // grid, the finest that brings the whole within the limits, so that the count asked for
  // is met by joining parts rather than by dropping them.
  int coarse = 1, fine = 1024, best_cells = 1;
  TriangleMesh best;
  while (coarse <= fine) {
    const int cells = (coarse + fine) / 2;
    TriangleMesh out = Clustered(mesh, vertex_ramps, cells);
    if (out.triangles.size() <= max_triangles && out.vertices.size() <= max_vertices) {
      if (!out.triangles.empty() && out.triangles.size() >= best.triangles.size()) {
        best = std::move(out);
        best_cells = cells;
      }
      coarse = cells + 1;
    } else {
      fine = cells - 1;
    }
  }
  if (!keep_thin || best.triangles.empty()) return best;
  // A grid draws a part thinner than its cells onto a line, which has no area: such parts
  // are kept on their own when the budget allows.
  double extent = 0;
  for (int k = 0; k < 3; k++) {
    double low = mesh.vertices[0][k], high = low;
    for (const Point3& p : mesh.vertices) {
      low = std::min(low, p[k]);
      high = std::max(high, p[k]);
    }
    extent = std::max(extent, high - low);
  }
  TriangleMesh with_thin = KeepingThinParts(mesh, extent / best_cells, max_triangles, max_vertices);
  return with_thin.triangles.empty() ? best : with_thin;
}

}  // namespace

namespace {

// Four of the points far apart that span a volume (the least point, the farthest from it,
// the farthest from their line, the farthest from their plane), or nullopt when the points
// lie on one plane.
std::optional<std::array<std::size_t, 4>> FirstTetrahedron(const std::vector<Point3>& points, double extent) {
  const double eps = 1e-9 * std::max(1.0, extent);
  const std::size_t a = static_cast<std::size_t>(std::min_element(points.begin(), points.end()) - points.begin());
  auto farthest = [&](auto distance) {
    std::size_t best = a;
    double d = -1;
    for (std::size_t i = 0; i < points.size(); i++) {
      if (const double di = distance(points[i]); di > d) {
        d = di;
        best = i;
      }
    }
    return std::make_pair(best, d);
  };
  const auto [b, dab] = farthest([&](const Point3& p) { const Point3 d = Sub(p, points[a]); return Dot(d, d); });
  if (dab <= eps * eps) return std::nullopt;
  const Point3 ab = Sub(points[b], points[a]);
  const auto [c, dc] = farthest([&](const Point3& p) { const Point3 n = Cross(ab, Sub(p, points[a])); return Dot(n, n); });
  const Point3 normal = Cross(ab, Sub(points[c], points[a]));
  const double normal_length = std::sqrt(Dot(normal, normal));
  if (dc <= 0 || normal_length <= eps * eps) return std::nullopt;
  const auto [d, dd] = farthest([&](const Point3& p) { return std::fabs(Dot(normal, Sub(p, points[a]))) / normal_length; });
  if (dd <= 1e-6 * std::max(1.0, extent)) return std::nullopt;
  return std::array<std::size_t, 4>{a, b, c, d};
}

// Quickhull: each face keeps the points outside it (each point with one face only), and
// the farthest point of a face is added next, so that every point is looked at a few times
// and memory stays in proportion to the points.
class Quickhull {
 public:
  Quickhull(const std::vector<Point3>& points, double extent, const std::array<std::size_t, 4>& first)
      : points_(points), visible_eps_(1e-7 * std::max(1.0, extent)) {
    for (std::size_t i : first) {
      for (int k = 0; k < 3; k++) inside_[k] += points[i][k] / 4;
    }
    const int a = int(first[0]), b = int(first[1]), c = int(first[2]), d = int(first[3]);
    const std::vector<std::size_t> faces{Add(a, b, c, true), Add(a, b, d, true), Add(a, c, d, true), Add(b, c, d, true)};
    std::vector<int> rest;
    for (std::size_t i = 0; i < points.size(); i++) {
      if (std::find(first.begin(), first.end(), i) == first.end()) rest.push_back(int(i));
    }
    Assign(rest, faces);
    pending_.assign(faces.begin(), faces.end());
  }

  std::vector<std::array<int, 3>> Hull() {
    while (!pending_.empty()) {
      const std::size_t f = pending_.back();
      pending_.pop_back();
      if (faces_[f].alive && !faces_[f].outside.empty()) Grow(f);
    }
    std::vector<std::array<int, 3>> hull;
    for (const Face& face : faces_) {
      if (face.alive) hull.push_back(face.v);
    }
    return hull;
  }

 private:
  struct Face {
    std::array<int, 3> v;
    Point3 n;
    double offset = 0;
    bool alive = true;
    std::vector<int> outside;
  };

  void Plane(Face& f) const {
    Point3 n = Cross(Sub(points_[f.v[1]], points_[f.v[0]]), Sub(points_[f.v[2]], points_[f.v[0]]));
    if (const double len = std::sqrt(Dot(n, n)); len > 0) {
      for (double& x : n) x /= len;
    }
    f.n = n;
    f.offset = Dot(n, points_[f.v[0]]);
  }
  double Above(const Face& f, int i) const { return Dot(f.n, points_[static_cast<std::size_t>(i)]) - f.offset; }

  // A face, turned (for the first four) to keep the inside behind it.
  std::size_t Add(int p, int q, int r, bool orient) {
    Face f;
    f.v = {p, q, r};
    Plane(f);
    if (orient && Dot(f.n, inside_) - f.offset > 0) {
      std::swap(f.v[1], f.v[2]);
      Plane(f);
    }
    for (int k = 0; k < 3; k++) edge_face_[{f.v[k], f.v[(k + 1) % 3]}] = faces_.size();
    faces_.push_back(std::move(f));
    return faces_.size() - 1;
  }

  void Assign(const std::vector<int>& candidates, const std::vector<std::size_t>& to) {
    for (int i : candidates) {
      for (std::size_t f : to) {
        if (Above(faces_[f], i) > visible_eps_) {
          faces_[f].outside.push_back(i);
          break;
        }
      }
    }
  }

  // Adds the farthest point outside face f0: the faces it sees go, and faces from their
  // horizon to it take their place, with the points they had.
  void Grow(std::size_t f0) {
    int eye = faces_[f0].outside[0];
    for (int i : faces_[f0].outside) {
      if (Above(faces_[f0], i) > Above(faces_[f0], eye)) eye = i;
    }
    std::vector<std::size_t> visible{f0};
    std::set<std::size_t> seen{f0};
    for (std::size_t k = 0; k < visible.size(); k++) {
      const Face& f = faces_[visible[k]];
      for (int e = 0; e < 3; e++) {
        const auto across = edge_face_.find({f.v[(e + 1) % 3], f.v[e]});
        if (across == edge_face_.end() || seen.count(across->second) != 0) continue;
        if (Above(faces_[across->second], eye) > visible_eps_) {
          seen.insert(across->second);
          visible.push_back(across->second);
        }
      }
    }
    std::vector<std::pair<int, int>> horizon;  // edges of seen faces whose neighbour is not seen
    std::vector<int> orphans;
    for (std::size_t f : visible) {
      Face& face = faces_[f];
      for (int e = 0; e < 3; e++) {
        const std::pair<int, int> edge{face.v[e], face.v[(e + 1) % 3]};
        const auto across = edge_face_.find({edge.second, edge.first});
        if (across == edge_face_.end() || seen.count(across->second) == 0) horizon.push_back(edge);
      }
      for (int i : face.outside) {
        if (i != eye) orphans.push_back(i);
      }
      face.outside.clear();
      face.outside.shrink_to_fit();
      face.alive = false;
    }
    for (std::size_t f : visible) {
      for (int e = 0; e < 3; e++) {
        const auto it = edge_face_.find({faces_[f].v[e], faces_[f].v[(e + 1) % 3]});
        if (it != edge_face_.end() && it->second == f) edge_face_.erase(it);
      }
    }
    std::vector<std::size_t> made;
    for (const auto& [from, to] : horizon) made.push_back(Add(from, to, eye, false));
    Assign(orphans, made);
    pending_.insert(pending_.end(), made.begin(), made.end());
  }

  const std::vector<Point3>& points_;
  const double visible_eps_;
  Point3 inside_{};
  std::vector<Face> faces_;
  std::map<std::pair<int, int>, std::size_t> edge_face_;  // directed edge -> the live face that has it
  std::vector<std::size_t> pending_;
};

}  // namespace

std::vector<std::array<int, 3>> ConvexHull(const std::vector<Point3>& points) {
  if (points.size() < 4) return {};
  double extent = 0;
  for (const Point3& p : points) extent = std::max({extent, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
  const auto first = FirstTetrahedron(points, extent);
  if (!first) return {};
  return Quickhull(points, extent, *first).Hull();
}

}  // namespace rdata
