/*
 * Turns a parsed OBJ model into a show object by renumbering the kept vertices, placing them on
 * whole units, giving each material a ramp and then making polygons from the faces one at a time.
 * The order matters: faces are judged on the rounded vertices, because rounding can merge corners
 * or bend a flat face, and the ramps are settled before the first face looks one up. A face is
 * kept whole, split, left out with a warning, or stops the conversion with a DataError. Limits and
 * plausibility are checked last, on the finished object.
 */
#include "tools/retrace-data/obj_to_tsl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "tools/retrace-data/face_splitter.h"
#include "tools/retrace-data/placement.h"
#include "tools/retrace-data/ramps.h"

namespace rdata {

// With y up, (1, 2, 3) becomes (-1, 3, 2). Swapping two axes alone would mirror the model and
// reverse every winding; negating x as well makes it a rotation. With z up it is a half turn about
// z, giving (-1, -2, 3).
Point3 ObjToShowAxes(const Point3& p, UpAxis up) {
  if (up == UpAxis::kY) return {-p[0], p[2], p[1]};
  return {-p[0], -p[1], p[2]};
}

// The formulas are those of ObjToShowAxes because each mapping is its own inverse: (-1, 3, 2) goes
// back to (1, 2, 3) with y up. A change to one function must be matched in the other.
Point3 ShowToObjAxes(const Point3& p, UpAxis up) {
  if (up == UpAxis::kY) return {-p[0], p[2], p[1]};
  return {-p[0], -p[1], p[2]};
}

namespace {

std::string Line(int line) { return "line " + std::to_string(line); }

// The format must hold exactly one conversion, for a double; text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Which vertices the conversion keeps, and their new numbers.
std::vector<int> VertexNumbers(const ObjModel& model, bool drop_unused) {
  // -1 marks a vertex that is left out. With four vertices and faces using 0, 2 and 3, dropping
  // gives 0, -1, 1, 2; without dropping, every vertex keeps its own number.
  std::vector<int> numbers(model.vertices.size(), -1);
  std::vector<bool> used(model.vertices.size(), !drop_unused);
  for (const ObjFace& f : model.faces) {
    // Indexes are used unchecked here, relying on ParseObj having refused any that name no vertex.
    for (int c : f.corners) used[static_cast<std::size_t>(c)] = true;
  }
  int next = 0;
  for (std::size_t i = 0; i < numbers.size(); i++) {
    // Numbers rise in file order, which is what lets PlaceVertices simply append the kept vertices
    // and still have each land at its new number.
    if (used[i]) numbers[i] = next++;
  }
  return numbers;
}

// Centres, scales and rounds the kept vertices to whole units.
std::vector<std::array<std::int16_t, 3>> PlaceVertices(const ObjModel& model, const std::vector<int>& numbers,
                                                       const ObjToTslOptions& options) {
  std::vector<Point3> points;
  // Runs parallel to points, so that an error can name the OBJ line even after vertices have been
  // skipped.
  std::vector<int> lines;
  for (std::size_t i = 0; i < model.vertices.size(); i++) {
    if (numbers[i] < 0) continue;
    points.push_back(ObjToShowAxes(model.vertices[i], options.up));
    lines.push_back(model.vertex_lines[i]);
  }
  const double factor = CentreAndScale(points, {options.scale, options.fit, options.center}, "vertex");
  std::vector<std::array<std::int16_t, 3>> placed;
  for (std::size_t i = 0; i < points.size(); i++) {
    std::array<std::int16_t, 3> v{};
    for (int k = 0; k < 3; k++) {
      // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
      const double value = std::round(points[i][k] * factor);
      // The range is tested after rounding: 32767.4 still fits, 32767.5 does not. Writing the test
      // as a negation also refuses NaN, for which both comparisons are false, before the cast
      // could meet it.
      if (!(value >= -32768 && value <= 32767)) {
        throw DataError(Line(lines[i]) + ": vertex coordinate " + Format("%.6g", points[i][k] * factor) +
                        " does not fit a signed 16-bit whole number (-32768 to 32767): use --scale or --fit");
      }
      v[k] = static_cast<std::int16_t>(value);
    }
    placed.push_back(v);
  }
  return placed;
}

// The ramp of every material the faces use; one error listing all that have none.
std::map<std::string, int> ResolveMaterials(const ObjModel& model, const ObjToTslOptions& options,
                                            const std::map<std::string, std::array<double, 3>>& kd_colours) {
  std::map<std::string, int> ramps;
  std::vector<std::string> unknown;
  std::set<std::string> used;
  // The set visits each material once, in name order, so the error below lists names
  // alphabetically and not by line.
  for (const ObjFace& f : model.faces) used.insert(f.material);
  for (const std::string& name : used) {
    // The order of these tests is the precedence: a --map entry beats a material's own name, so a
    // material called red can be sent elsewhere, and the name beats the Kd colour. Faces before
    // any usemtl have an empty name and go straight to the default ramp.
    if (name.empty()) {
      ramps[name] = options.default_ramp;
    } else if (auto mapped = options.material_ramps.find(name); mapped != options.material_ramps.end()) {
      ramps[name] = mapped->second;
    } else if (auto by_name = RampForName(name)) {
      ramps[name] = *by_name;
    } else if (auto colour = kd_colours.find(name); options.match_kd && colour != kd_colours.end()) {
      ramps[name] = NearestRamp(colour->second);
    } else {
      // The lookup finds an entry because a non-empty name comes from a usemtl statement, whose
      // first line the reader records.
      unknown.push_back("'" + name + "' (" + Line(model.material_lines.at(name)) + ")");
    }
  }
  if (!unknown.empty()) {
    std::string list;
    for (const std::string& u : unknown) list += (list.empty() ? "" : ", ") + u;
    throw DataError(std::string("no colour ramp for material ") + list +
                    (options.match_kd ? ": it has no Kd colour in the material files"
                                      : ": name it ramp1 to ramp15 or a ramp colour, or use --map NAME=RAMP or --match-kd"));
  }
  return ramps;
}

// Names the first reason that applies, so a bent face that is also concave is called bent. The
// caller asks after one of the three tests has failed, so "fine" does not reach a message.
const char* Trouble(const FaceShape& shape, std::size_t corners) {
  if (!shape.planar) return "bent out of its plane";
  if (!shape.convex) return "concave";
  return corners > kMaxPolygonCorners ? "more than 20 corners" : "fine";
}

// Warns when most of the surface is wound the other way round: the show would then show
// the model's inside. The signed volume of a closed model wound as OBJ wants is positive.
void CheckWinding(const TslObject& object, Findings& notes) {
  if (object.vertices.empty()) return;
  Point3 centre{0, 0, 0};
  for (const auto& v : object.vertices) {
    // The plain average of all vertices serves as reference point. For a closed surface the signed
    // volume does not depend on it; for an open one, a point amid the model keeps the sign
    // meaningful wherever the model lies.
    for (int k = 0; k < 3; k++) centre[k] += v[k] / static_cast<double>(object.vertices.size());
  }
  double volume = 0, total = 0;
  for (const TslPolygon& p : object.polygons) {
    auto at = [&](std::size_t i) {
      const auto& v = object.vertices[static_cast<std::size_t>(p.corners[i])];
      return Point3{v[0] - centre[0], v[1] - centre[1], v[2] - centre[2]};
    };
    // Fans the polygon out from its first corner: five corners give the triangles 0-1-2, 0-2-3 and
    // 0-3-4.
    for (std::size_t i = 1; i + 1 < p.corners.size(); i++) {
      const Point3 a = at(0), b = at(i), c = at(i + 1);
      // The triple product is six times the signed volume of the tetrahedron from the centre to
      // this triangle. The factor can stay, since just the ratio of the two sums is used.
      const double v = a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
      volume += v;
      total += std::fabs(v);
    }
  }
  // The sum falls below minus half the total when the inward share is more than three quarters: 80
  // inward against 20 outward gives -60, under -50, and warns. A flat model has a total of 0 and
  // is passed over.
  if (total > 0 && volume < -0.5 * total) {
    notes.Warning("", "most faces are wound clockwise seen from outside, so the show would draw the model's inside: use --flip");
  }
}

}  // namespace

ObjToTslResult ConvertObjToTsl(const ObjModel& model, const ObjToTslOptions& options,
                               const std::map<std::string, std::array<double, 3>>& kd_colours) {
  if (model.faces.empty()) throw DataError("the model has no faces");
  ObjToTslResult result;
  const std::vector<int> numbers = VertexNumbers(model, options.drop_unused);
  result.object.vertices = PlaceVertices(model, numbers, options);
  // Runs for all faces before any is dropped, so even a material used just by faces without area
  // needs a ramp.
  const std::map<std::string, int> ramps = ResolveMaterials(model, options, kd_colours);
  const auto& placed = result.object.vertices;

  for (const ObjFace& face : model.faces) {
    std::vector<int> corners;
    for (int c : face.corners) corners.push_back(numbers[static_cast<std::size_t>(c)]);
    // Reversal comes before the merging and analysis below, so these see the final winding.
    if (options.flip) std::reverse(corners.begin(), corners.end());
    // Corners that rounding (or the model) put on the same point as the one before are one.
    auto point = [&](int v) {
      const auto& p = placed[static_cast<std::size_t>(v)];
      return Point3{double(p[0]), double(p[1]), double(p[2])};
    };
    std::vector<int> ring;
    for (int c : corners) {
      // Positions are compared, not numbers, so two different vertices rounded to one point merge
      // too, and the first one's number stays. The loop after it closes the ring: A, A, B, C, A
      // ends as A, B, C.
      if (ring.empty() || point(ring.back()) != point(c)) ring.push_back(c);
    }
    while (ring.size() > 1 && point(ring.front()) == point(ring.back())) ring.pop_back();
    std::vector<Point3> points;
    for (int c : ring) points.push_back(point(c));
    const FaceShape shape = AnalyseFace(points);
    if (ring.size() < 3 || shape.degenerate) {
      result.notes.Warning(Line(face.line), "face has no area in whole units and is left out");
      // The vertices of a dropped face stay in the object even with drop_unused, as the numbering
      // was fixed before.
      result.dropped_faces++;
      continue;
    }
    const int ramp = ramps.at(face.material);
    if (shape.planar && shape.convex && ring.size() <= kMaxPolygonCorners) {
      // The rotation works on positions within the ring, matching points; they are turned back
      // into object vertex numbers below.
      std::vector<int> local(ring.size());
      for (std::size_t i = 0; i < local.size(); i++) local[i] = static_cast<int>(i);
      RotateToUsableStart(local, points);
      TslPolygon polygon{{}, ramp};
      for (int i : local) polygon.corners.push_back(ring[static_cast<std::size_t>(i)]);
      result.object.polygons.push_back(std::move(polygon));
      continue;
    }
    const std::string trouble = Trouble(shape, ring.size());
    if (!options.split) throw DataError(Line(face.line) + ": face is " + trouble + " and --no-split is given");
    const auto pieces = SplitFace(points, kMaxPolygonCorners);
    if (!pieces) throw DataError(Line(face.line) + ": face crosses itself, seen along its normal, and cannot be split into polygons");
    for (const auto& piece : *pieces) {
      TslPolygon polygon{{}, ramp};
      // Pieces index the ring's points, not the object's vertices, hence the lookup. Every piece
      // keeps the ramp of its face.
      for (int i : piece) polygon.corners.push_back(ring[static_cast<std::size_t>(i)]);
      result.object.polygons.push_back(std::move(polygon));
    }
    result.notes.Warning(Line(face.line), "face is " + trouble + ": split into " + std::to_string(pieces->size()) + " polygons");
    result.split_faces++;
  }

  const std::size_t vertex_count = result.object.vertices.size();
  if (vertex_count > kMaxObjectVertices) {
    std::size_t used = 0;
    // Counts again as if unused vertices were dropped, so that --drop-unused is suggested when it
    // would be enough: 350 vertices with 280 in use get the hint, 350 with 320 do not.
    for (int n : VertexNumbers(model, true)) used += n >= 0 ? 1 : 0;
    throw DataError("the model has " + std::to_string(vertex_count) + " vertices; the show takes at most 300" +
                    (used < vertex_count && used <= kMaxObjectVertices && !options.drop_unused
                         ? " (only " + std::to_string(used) + " are used by faces: try --drop-unused)"
                         : ": simplify the model"));
  }
  // Can be tested only after the loop, because splitting adds polygons and dropping removes them.
  if (result.object.polygons.size() > kMaxObjectPolygons) {
    throw DataError("the model makes " + std::to_string(result.object.polygons.size()) +
                    " polygons; the show takes at most 300" +
                    (result.split_faces > 0 ? " (" + std::to_string(result.split_faces) + " faces were split)" : "") +
                    ": simplify the model");
  }
  if (result.object.polygons.empty()) throw DataError("no face of the model has any area in whole units: use --scale or --fit");
  CheckWinding(result.object, result.notes);

  double farthest = 0;
  // Measured on the rounded coordinates, from the origin and not from the model's middle, so a
  // small model far from the origin gets no warning.
  for (const auto& v : result.object.vertices) farthest = std::max(farthest, std::hypot(double(v[0]), double(v[1]), double(v[2])));
  if (farthest < 100) {
    result.notes.Warning("", "the model reaches only " + Format("%.0f", farthest) +
                                 " units from its origin; the show's objects reach 250 to 850: try --fit 400");
  }
  return result;
}

}  // namespace rdata
