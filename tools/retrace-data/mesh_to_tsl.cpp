#include "tools/retrace-data/mesh_to_tsl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "tools/retrace-data/face_splitter.h"
#include "tools/retrace-data/placement.h"
#include "tools/retrace-data/ramps.h"
#include "tools/retrace-data/simplify.h"

namespace rdata {

namespace {

// The model's directions that become the show's -x (the viewer's right: the show's +x is
// on the viewer's left), +y (toward the viewer) and +z (up). right x up = toward, so each
// frame is a proper rotation of the model's axes.
struct ShowFrame {
  Point3 right, toward, up;
};

ShowFrame FrameOf(UpAxis up) {
  switch (up) {
    case UpAxis::kX: return {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}};
    case UpAxis::kNegX: return {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    case UpAxis::kY: return {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    case UpAxis::kNegY: return {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
    case UpAxis::kZ: return {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    case UpAxis::kNegZ: return {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  }
  return {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
}

}  // namespace

std::optional<UpAxis> ParseUpAxis(const std::string& text) {
  static const std::pair<const char*, UpAxis> kNames[] = {{"x", UpAxis::kX}, {"-x", UpAxis::kNegX}, {"y", UpAxis::kY},
                                                          {"-y", UpAxis::kNegY}, {"z", UpAxis::kZ}, {"-z", UpAxis::kNegZ}};
  const std::string name = !text.empty() && text[0] == '+' ? text.substr(1) : text;
  for (const auto& [n, axis] : kNames) {
    if (name == n) return axis;
  }
  return std::nullopt;
}

const char* UpAxisName(UpAxis up) {
  switch (up) {
    case UpAxis::kX: return "x";
    case UpAxis::kNegX: return "-x";
    case UpAxis::kY: return "y";
    case UpAxis::kNegY: return "-y";
    case UpAxis::kZ: return "z";
    case UpAxis::kNegZ: return "-z";
  }
  return "y";
}

Point3 ModelToShowAxes(const Point3& p, UpAxis up) {
  const ShowFrame f = FrameOf(up);
  // Exact: each frame's rows hold one 1 or -1, so no rounding enters.
  return {-Dot(f.right, p), Dot(f.toward, p), Dot(f.up, p)};
}

Point3 ShowToModelAxes(const Point3& p, UpAxis up) {
  const ShowFrame f = FrameOf(up);
  Point3 out{};
  for (int k = 0; k < 3; k++) out[k] = -p[0] * f.right[k] + p[1] * f.toward[k] + p[2] * f.up[k];
  return out;
}

namespace {

std::string FaceName(int number) { return "face " + std::to_string(number); }

std::string Fixed(double value, int decimals) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(decimals) << value;
  return out.str();
}

// Three names come out as 'a', 'b' and 'c', two as 'a' and 'b'.
std::string Quoted(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); i++) {
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + ("'" + names[i] + "'");
  }
  return list;
}

// A face on its way into the object: corners numbered among the placed points.
struct PlacedFace {
  std::vector<int> corners;
  int ramp = 1;
  int number = 0;  // the model's face number, or 0 for one the tool made
};

// What one BuildObject run yields. The polygons index the vertices of the same object.
struct Built {
  TslObject object;
  Findings notes;
  // Counts the faces that were cut, not the pieces they gave.
  int split = 0;
  // Counts faces without area, those the tool made included.
  int dropped = 0;
};

// Rounds the placed points to whole units and makes each face one or more polygons the
// show can draw.
Built BuildObject(const std::vector<Point3>& placed, const std::vector<PlacedFace>& faces, bool split) {
  Built built;
  for (std::size_t i = 0; i < placed.size(); i++) {
    std::array<std::int16_t, 3> v{};
    for (int k = 0; k < 3; k++) {
      const double value = std::round(placed[i][k]);
      if (!(value >= -32768 && value <= 32767)) {
        throw DataError("vertex " + std::to_string(i + 1) + ": coordinate " + Fixed(placed[i][k], 1) +
                        " does not fit a signed 16-bit whole number (-32768 to 32767): use --scale or --fit");
      }
      v[k] = static_cast<std::int16_t>(value);
    }
    built.object.vertices.push_back(v);
  }
  auto point = [&](int v) {
    const auto& p = built.object.vertices[static_cast<std::size_t>(v)];
    return Point3{double(p[0]), double(p[1]), double(p[2])};
  };
  int small_made = 0;
  for (const PlacedFace& face : faces) {
    // Corners that rounding (or the model) put on the same point as the one before are one.
    std::vector<int> ring;
    for (int c : face.corners) {
      if (ring.empty() || point(ring.back()) != point(c)) ring.push_back(c);
    }
    while (ring.size() > 1 && point(ring.front()) == point(ring.back())) ring.pop_back();
    std::vector<Point3> points;
    for (int c : ring) points.push_back(point(c));
    const FaceShape shape = AnalyseFace(points);
    if (ring.size() < 3 || shape.degenerate) {
      built.dropped++;
      if (face.number == 0) {
        small_made++;
        continue;
      }
      std::vector<Point3> exact;
      for (int c : face.corners) exact.push_back(placed[static_cast<std::size_t>(c)]);
      const bool degenerate = exact.size() < 3 || AnalyseFace(exact).degenerate;
      built.notes.Warning(FaceName(face.number),
                          degenerate ? "face is degenerate (its corners lie on one line or on one point) and is left out"
                                     : "face has no area once rounded to whole units and is left out (--scale or --fit makes it larger)");
      continue;
    }
    if (shape.planar && shape.convex && ring.size() <= kMaxPolygonCorners) {
      std::vector<int> local(ring.size());
      for (std::size_t i = 0; i < local.size(); i++) local[i] = static_cast<int>(i);
      RotateToUsableStart(local, points);
      TslPolygon polygon{{}, face.ramp};
      for (int i : local) polygon.corners.push_back(ring[static_cast<std::size_t>(i)]);
      built.object.polygons.push_back(std::move(polygon));
      continue;
    }
    const std::string trouble =
        !shape.planar ? "bent out of its plane" : !shape.convex ? "concave" : "of more than 20 corners";
    if (!split) throw DataError(FaceName(face.number) + ": face is " + trouble + " and --no-split is given");
    const auto pieces = SplitFace(points, kMaxPolygonCorners);
    if (!pieces) {
      // Often only rounding makes a face cross itself; one such face must not cost the
      // whole model.
      built.dropped++;
      if (face.number == 0) {
        small_made++;
      } else {
        built.notes.Warning(FaceName(face.number), "face crosses itself, seen along its normal, so it cannot be split into polygons and is left out");
      }
      continue;
    }
    for (const auto& piece : *pieces) {
      TslPolygon polygon{{}, face.ramp};
      for (int i : piece) polygon.corners.push_back(ring[static_cast<std::size_t>(i)]);
      built.object.polygons.push_back(std::move(polygon));
    }
    if (face.number != 0) {
      built.notes.Warning(FaceName(face.number), "face is " + trouble + ": split into " + std::to_string(pieces->size()) + " polygons");
    }
    built.split++;
  }
  if (small_made > 0) {
    built.notes.Warning("", std::to_string(small_made) + " triangles of the simplified model have no area in whole units (or cross themselves) and are left out");
  }
  return built;
}

// Compares counts alone; the range of the coordinates is enforced in BuildObject.
bool Fits(const TslObject& object, std::size_t max_polygons) {
  return object.vertices.size() <= kMaxObjectVertices && object.polygons.size() <= max_polygons;
}

// The faces as triangles, for simplifying: convex flat ones as fans, others cut.
TriangleMesh Triangles(const std::vector<Point3>& placed, const std::vector<PlacedFace>& faces) {
  // Works on the points before rounding, so the simplifier sees the exact shape and rounding
  // happens once, when the reduced mesh is built.
  TriangleMesh mesh;
  mesh.vertices = placed;
  for (const PlacedFace& face : faces) {
    std::vector<int> ring;
    for (int c : face.corners) {
      if (ring.empty() || placed[ring.back()] != placed[c]) ring.push_back(c);
    }
    while (ring.size() > 1 && placed[ring.front()] == placed[ring.back()]) ring.pop_back();
    // What has fewer than three distinct corners, or no area, adds no triangle.
    if (ring.size() < 3) continue;
    std::vector<Point3> points;
    for (int c : ring) points.push_back(placed[c]);
    const FaceShape shape = AnalyseFace(points);
    if (shape.degenerate) continue;
    std::vector<std::vector<int>> pieces;
    if (shape.planar && shape.convex) {
      // A fan from the first corner: a quad gives (0, 1, 2) and (0, 2, 3), and n corners give n -
      // 2 triangles. This covers the whole face because it is convex.
      for (std::size_t i = 1; i + 1 < ring.size(); i++) pieces.push_back({0, int(i), int(i + 1)});
    } else if (auto cut = SplitFace(points, 3)) {
      // A face that SplitFace cannot cut leaves pieces empty and so adds nothing to the mesh.
      pieces = *cut;
    }
    for (const auto& piece : pieces) {
      mesh.triangles.push_back({ring[piece[0]], ring[piece[1]], ring[piece[2]]});
      // One entry for each triangle, in the same order; FacesOf reads the two lists by the same
      // index.
      mesh.ramps.push_back(face.ramp);
    }
  }
  return mesh;
}

// The number 0 marks the faces as made by the tool, so BuildObject sums up the lost ones in one
// warning instead of naming each.
std::vector<PlacedFace> FacesOf(const TriangleMesh& mesh) {
  std::vector<PlacedFace> faces;
  for (std::size_t t = 0; t < mesh.triangles.size(); t++) {
    faces.push_back({{mesh.triangles[t][0], mesh.triangles[t][1], mesh.triangles[t][2]}, mesh.ramps[t], 0});
  }
  return faces;
}

// Places a simplified model's points again as the options place the model's: what
// simplifying left out no longer counts in its middle and its reach.
using Replacement = std::function<void(std::vector<Point3>&)>;

// Simplifies until the object fits, each round asking for a tenth fewer triangles. The
// model's parts are first joined where they touch (vertices within a tenth of a unit), so
// that the model is simplified as one whole; a part thinner than a unit (a blade) is not
// welded flat, which would leave the simplifier nothing of it to keep.
Built SimplifiedObject(const TriangleMesh& separate, std::size_t max_polygons, const Replacement& place_again) {
  TriangleMesh triangles = WeldedWithin(separate, 0.1);
  if (triangles.triangles.empty()) triangles = separate;
  std::size_t target = std::min(max_polygons, triangles.triangles.size());
  while (target > 0) {
    TriangleMesh simple = Simplify(triangles, target, kMaxObjectVertices);
    if (simple.triangles.empty()) break;
    place_again(simple.vertices);
    Built built = BuildObject(simple.vertices, FacesOf(simple), true);
    if (Fits(built.object, max_polygons) && !built.object.polygons.empty()) return built;
    target = std::min(target - 1, target * 9 / 10);
  }
  throw DataError("the model cannot be simplified to " + std::to_string(max_polygons) + " polygons that keep any area");
}

// The convex hull, with as few triangles as the limits ask: a hull's vertices that are
// simplified away leave a smaller hull, which is convex again.
Built HullObject(const TriangleMesh& triangles, std::size_t max_polygons, const Replacement& place_again) {
  const std::vector<int> ramps = VertexRamps(triangles);
  TriangleMesh source = triangles;
  std::vector<int> source_ramps = ramps;
  for (int round = 0; round < 64; round++) {
    TriangleMesh hull;
    hull.vertices = source.vertices;
    for (const auto& t : ConvexHull(source.vertices)) {
      hull.triangles.push_back(t);
      const int a = source_ramps[t[0]], b = source_ramps[t[1]], c = source_ramps[t[2]];
      hull.ramps.push_back(b == c ? b : a);
    }
    if (hull.triangles.empty()) throw DataError("--hull: the model is flat, so it has no convex hull with any volume");
    std::vector<int> kept_ramps;
    std::vector<bool> used(hull.vertices.size(), false);
    for (const auto& t : hull.triangles) {
      for (int v : t) used[v] = true;
    }
    for (std::size_t i = 0; i < used.size(); i++) {
      if (used[i]) kept_ramps.push_back(source_ramps[i]);
    }
    hull = Compact(hull);
    std::vector<Point3> placed = hull.vertices;
    place_again(placed);
    Built built = BuildObject(placed, FacesOf(hull), true);
    if (Fits(built.object, max_polygons)) return built;
    const std::size_t target = std::max<std::size_t>(4, std::min(max_polygons, hull.triangles.size() * 9 / 10));
    TriangleMesh simple = Simplify(hull, target, kMaxObjectVertices);
    if (simple.triangles.empty()) break;
    // The simplified hull's vertices are some of the hull's; their ramps go with them.
    std::map<Point3, std::size_t> hull_index;
    for (std::size_t i = 0; i < hull.vertices.size(); i++) hull_index.emplace(hull.vertices[i], i);
    std::vector<int> next_ramps;
    for (const Point3& p : simple.vertices) next_ramps.push_back(kept_ramps[hull_index.at(p)]);
    source = simple;
    source_ramps = next_ramps;
  }
  throw DataError("--hull: the convex hull cannot be brought within " + std::to_string(max_polygons) + " polygons");
}

// Warns when most of the surface is wound the other way round: the show would then show
// the model's inside. The signed volume of a closed model wound as the formats want is
// positive; a flat or open model encloses no volume to tell by.
void CheckWinding(const TslObject& object, Findings& notes) {
  // Guards the reads of vertex 0 below.
  if (object.vertices.empty()) return;
  Point3 centre{0, 0, 0}, low{}, high{};
  for (int k = 0; k < 3; k++) low[k] = high[k] = object.vertices[0][k];
  for (const auto& v : object.vertices) {
    for (int k = 0; k < 3; k++) {
      // Measuring from the mean of the vertices does not alter the volume of a closed model and
      // gives an open one a reference point near its middle.
      centre[k] += v[k] / static_cast<double>(object.vertices.size());
      low[k] = std::min(low[k], double(v[k]));
      high[k] = std::max(high[k], double(v[k]));
    }
  }
  const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  double volume = 0, total = 0;
  for (const TslPolygon& p : object.polygons) {
    auto at = [&](std::size_t i) {
      const auto& v = object.vertices[static_cast<std::size_t>(p.corners[i])];
      return Point3{v[0] - centre[0], v[1] - centre[1], v[2] - centre[2]};
    };
    // Each fan triangle forms a tetrahedron with the centre, and v is six times its signed volume.
    // For a cube of side 2 wound outward, both sums reach 48; wound inward, volume is -48 while
    // total stays 48.
    for (std::size_t i = 1; i + 1 < p.corners.size(); i++) {
      const Point3 a = at(0), b = at(i), c = at(i + 1);
      const double v = a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
      volume += v;
      total += std::fabs(v);
    }
  }
  // The comparison is with the cube of the longest side, so it does not depend on the model's
  // scale. For the cube of side 2 the threshold is 0.008.
  if (total <= 1e-3 * extent * extent * extent) return;  // flat: no inside to show
  // True when the inward part is more than three times the outward part, so a model with mixed
  // winding does not set off the warning.
  if (volume < -0.5 * total) {
    notes.Warning("", "most faces are wound clockwise seen from outside, so the show would draw the model's inside: use --flip");
  }
}

// The show sorts polygons by depth and draws the farthest first. On a convex object no
// two front faces overlap, so that order is always right; where parts of the object lie
// in front of a polygon's plane, they can overlap it on the screen and be drawn over.
void CheckConvexity(const TslObject& object, double reach, Findings& notes) {
  // Small dents and rounding steps are let pass: a reach of 400 allows 20 units, and a reach below
  // 40 falls back to 2.
  const double tolerance = std::max(2.0, 0.05 * reach);
  int concave = 0;
  double worst = 0;
  std::size_t worst_polygon = 0;
  Point3 worst_centre{};
  for (std::size_t i = 0; i < object.polygons.size(); i++) {
    std::vector<Point3> corners;
    for (int c : object.polygons[i].corners) {
      const auto& v = object.vertices[static_cast<std::size_t>(c)];
      corners.push_back({double(v[0]), double(v[1]), double(v[2])});
    }
    Point3 n = NewellNormal(corners);
    const double length = std::hypot(n[0], n[1], n[2]);
    // A polygon without a normal has no front side, and the division by length below would fail.
    if (length == 0) continue;
    Point3 centre{0, 0, 0};
    for (const Point3& c : corners) {
      for (int k = 0; k < 3; k++) centre[k] += c[k] / static_cast<double>(corners.size());
    }
    double ahead = 0;
    // d is the distance of a vertex in front of the polygon's plane. Vertices behind it give
    // negative values, which the start at 0 ignores. Each polygon is held against all vertices, so
    // the cost grows with the product of the two counts.
    for (const auto& v : object.vertices) {
      const double d = ((v[0] - centre[0]) * n[0] + (v[1] - centre[1]) * n[1] + (v[2] - centre[2]) * n[2]) / length;
      ahead = std::max(ahead, d);
    }
    if (ahead > tolerance) {
      concave++;
      if (ahead > worst) {
        worst = ahead;
        worst_polygon = i;
        worst_centre = centre;
      }
    }
  }
  if (concave == 0) return;
  notes.Warning("", "the object is not convex: " + std::to_string(concave) + " of " + std::to_string(object.polygons.size()) +
                        " polygons have parts of it in front of them, up to " + Fixed(worst, 0) + " units (polygon " +
                        std::to_string(worst_polygon) + ", around " + Fixed(worst_centre[0], 0) + " " +
                        Fixed(worst_centre[1], 0) + " " + Fixed(worst_centre[2], 0) +
                        "); the show draws whole polygons in depth order, so where such parts overlap on the screen one "
                        "may be drawn over the other wrongly in some turns: --hull takes the convex hull");
}

// A flat model (a sign, a logo, a panel) seen edge-on is a line on the screen: one whose
// thinnest extent is a tenth of the next or less, lying across or along the view, is
// turned about the viewer's horizontal axis (lying flat: its top comes to face the viewer)
// or about the vertical one (standing sideways) so that its broad side faces the viewer.
void FaceTheViewer(std::vector<Point3>& placed, Findings& notes) {
  if (placed.empty()) return;
  Point3 low = placed[0], high = placed[0];
  for (const Point3& p : placed) {
    for (int k = 0; k < 3; k++) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }
  const Point3 size = Sub(high, low);
  const int thin = static_cast<int>(std::min_element(size.begin(), size.end()) - size.begin());
  double next = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 3; k++) {
    if (k != thin) next = std::min(next, size[k]);
  }
  if (thin == 1 || !(size[thin] * 10 <= next)) return;  // already facing the viewer, or not flat
  for (Point3& p : placed) {
    p = thin == 2 ? Point3{p[0], p[2], -p[1]} : Point3{-p[1], p[0], p[2]};
  }
  notes.Warning("", std::string("the model is flat and was seen edge-on (it lies ") +
                        (thin == 2 ? "level, its top facing up" : "sideways, its broad side facing across") +
                        "): turned so that its broad side faces the viewer; --up AXIS keeps the axes as given");
}

}  // namespace

std::vector<int> FaceRamps(const SourceMesh& mesh, const MeshToTslOptions& options, Findings& notes) {
  std::vector<std::optional<int>> by_material(mesh.materials.size());
  std::vector<bool> by_name(mesh.materials.size(), false);
  for (std::size_t m = 0; m < mesh.materials.size(); m++) {
    const SourceMaterial& material = mesh.materials[m];
    if (const auto mapped = options.material_ramps.find(material.name); mapped != options.material_ramps.end()) {
      by_material[m] = mapped->second;
      by_name[m] = true;
    } else if (const auto named = RampForName(material.name); named && !material.name.empty()) {
      by_material[m] = *named;
      by_name[m] = true;
    } else if (material.colour) {
      by_material[m] = NearestRamp(*material.colour);
    }
  }
  int next = 1;
  std::vector<std::string> in_order;
  std::string ramps_in_order;
  std::optional<int> no_material = options.default_ramp;
  std::vector<int> ramps;
  for (const SourceFace& face : mesh.faces) {
    const bool named = face.material >= 0 && by_name[static_cast<std::size_t>(face.material)];
    if (!named && options.textures && face.texture_colour) {
      ramps.push_back(NearestRamp(*face.texture_colour));
    } else if (face.material >= 0 && by_material[static_cast<std::size_t>(face.material)]) {
      ramps.push_back(*by_material[static_cast<std::size_t>(face.material)]);
    } else if (face.colour) {
      ramps.push_back(NearestRamp(*face.colour));
    } else if (face.material >= 0) {
      by_material[static_cast<std::size_t>(face.material)] = next;
      in_order.push_back(mesh.materials[static_cast<std::size_t>(face.material)].name);
      ramps_in_order += (ramps_in_order.empty() ? "" : ", ") + std::to_string(next);
      ramps.push_back(next);
      next = next % 15 + 1;
    } else {
      if (!no_material) {
        no_material = next;
        notes.Warning("", "faces without a material or colours take ramp " + std::to_string(next));
        next = next % 15 + 1;
      }
      ramps.push_back(*no_material);
    }
  }
  if (!in_order.empty()) {
    notes.Warning("", (in_order.size() == 1 ? "material " : "materials ") + Quoted(in_order) +
                          (in_order.size() == 1 ? " has no colour: ramp " : " have no colour: ramps ") + ramps_in_order +
                          " in order (--map NAME=RAMP chooses another)");
  }
  return ramps;
}

MeshToTslResult ConvertMeshToTsl(const SourceMesh& mesh, const MeshToTslOptions& options) {
  if (mesh.faces.empty()) throw DataError("the model has no faces");
  MeshToTslResult result;
  const std::vector<int> ramps = FaceRamps(mesh, options, result.notes);

  // The vertices kept, in the model's order, placed as asked.
  std::vector<int> numbers(mesh.vertices.size(), -1);
  std::vector<bool> used(mesh.vertices.size(), !options.drop_unused);
  for (const SourceFace& f : mesh.faces) {
    for (int c : f.corners) used[static_cast<std::size_t>(c)] = true;
  }
  std::vector<Point3> placed;
  for (std::size_t i = 0; i < mesh.vertices.size(); i++) {
    if (!used[i]) continue;
    numbers[i] = static_cast<int>(placed.size());
    placed.push_back(ModelToShowAxes(mesh.vertices[i], options.up));
  }
  if (options.face_viewer) FaceTheViewer(placed, result.notes);
  const double factor = CentreAndScale(placed, {options.scale, options.fit, options.center}, "vertex");
  for (Point3& p : placed) {
    for (double& c : p) c *= factor;
  }
  std::vector<PlacedFace> faces;
  for (std::size_t f = 0; f < mesh.faces.size(); f++) {
    PlacedFace face{{}, ramps[f], mesh.faces[f].number};
    for (int c : mesh.faces[f].corners) face.corners.push_back(numbers[static_cast<std::size_t>(c)]);
    if (options.flip) std::reverse(face.corners.begin(), face.corners.end());
    faces.push_back(std::move(face));
  }

  const std::size_t max_polygons =
      options.max_faces ? std::min<std::size_t>(kMaxObjectPolygons, static_cast<std::size_t>(*options.max_faces)) : kMaxObjectPolygons;
  Built built = BuildObject(placed, faces, options.split);
  if (options.hull || !Fits(built.object, max_polygons)) {
    result.simplified = true;
    // What the file holds, however rounding would have left it.
    result.vertices_before = placed.size();
    result.polygons_before = mesh.faces.size();
    const TriangleMesh triangles = Triangles(placed, faces);
    if (triangles.triangles.empty()) throw DataError("no face of the model has any area");
    const Replacement place_again = [&](std::vector<Point3>& points) {
      if (!options.center) return;
      const double again = CentreAndScale(points, {std::nullopt, options.fit, true}, "vertex");
      for (Point3& p : points) {
        for (double& c : p) c *= again;
      }
    };
    built = options.hull ? HullObject(triangles, max_polygons, place_again) : SimplifiedObject(triangles, max_polygons, place_again);
  }
  if (built.object.polygons.empty()) throw DataError("no face of the model is left: each has no area in whole units or crosses itself (--fit makes the model larger)");
  result.object = std::move(built.object);
  for (const Finding& f : built.notes.All()) result.notes.Warning(f.where, f.what);
  result.split_faces = built.split;
  result.dropped_faces = built.dropped;

  CheckWinding(result.object, result.notes);
  double farthest = 0;
  for (const auto& v : result.object.vertices) farthest = std::max(farthest, std::hypot(double(v[0]), double(v[1]), double(v[2])));
  if (!options.hull) CheckConvexity(result.object, farthest, result.notes);
  if (farthest < 100) {
    result.notes.Warning("", "the model reaches only " + Fixed(farthest, 0) +
                                 " units from its origin, so the show draws it as a speck (its objects reach 250 to 850): use --fit 400");
  } else if (farthest > 1200) {
    result.notes.Warning("", "the model reaches " + Fixed(farthest, 0) +
                                 " units from its origin, so the show draws it past the edges of the screen (its objects reach 250 to 850): use --fit 400");
  }
  return result;
}

}  // namespace rdata
