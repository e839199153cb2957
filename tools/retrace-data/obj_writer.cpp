/*
 * Turns one show object into OBJ text and a matching MTL text, both built as strings and returned
 * to the caller. Vertices go out first, in the object's order, so a polygon's corner indexes need
 * only a shift by one to become OBJ vertex numbers. The two texts are joined by material name
 * alone: the "ramp" plus number written after usemtl must be spelled the same after newmtl.
 */
#include "tools/retrace-data/obj_writer.h"

#include <cstdio>
#include <set>

#include "tools/retrace-data/ramps.h"

namespace rdata {

namespace {

// Whole numbers are written without a fraction; -0 as 0.
std::string Coordinate(double value) {
  char text[32];
  // A negated zero compares equal to 0 but would print as "-0", so it is replaced first.
  std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
  return text;
}

}  // namespace

std::string WriteObj(const TslObject& object, UpAxis up, const std::string& source, const std::string& mtl_name) {
  std::string out;
  out += "# " + source + ": an object of the polygon show, written by retrace-data tsl2obj\n";
  out += "# " + std::to_string(object.vertices.size()) + " vertices, " + std::to_string(object.polygons.size()) +
         " polygons; faces counter-clockwise seen from outside\n";
  if (up == UpAxis::kY) {
    out += "# axes: x right, y up, z toward the viewer (the show's front view)\n";
  } else if (up == UpAxis::kZ) {
    out += "# axes: x right, y away from the viewer, z up (the show's front view)\n";
  } else {
    out += std::string("# axes: ") + UpAxisName(up) + " up (model2tsl --up " + UpAxisName(up) + " reads it back)\n";
  }
  out += "# materials ramp1 to ramp15 are the show's colour ramps\n";
  if (!mtl_name.empty()) out += "mtllib " + mtl_name + "\n";
  out += "o object\n";
  for (const auto& v : object.vertices) {
    const Point3 p = ShowToModelAxes({double(v[0]), double(v[1]), double(v[2])}, up);
    out += "v " + Coordinate(p[0]) + " " + Coordinate(p[1]) + " " + Coordinate(p[2]) + "\n";
  }
  // Every vertex once as a point, in order: readers that number vertices by their first
  // use then keep the object's numbering, and vertices no polygon uses.
  if (!object.vertices.empty()) {
    out += "p";
    for (std::size_t i = 1; i <= object.vertices.size(); i++) {
      out += ' ';
      out += std::to_string(i);
    }
    out += "\n";
  }
  out += "s off\n";
  // No material is in force yet; a new usemtl is written only where the ramp changes, which keeps
  // the polygons in order: ramps 3, 3, 5, 3 give ramp3, ramp5, ramp3.
  int ramp = -1;
  for (const TslPolygon& p : object.polygons) {
    if (p.ramp != ramp) {
      ramp = p.ramp;
      out += "usemtl ramp" + std::to_string(ramp) + "\n";
    }
    out += "f";
    for (int c : p.corners) {
      out += ' ';
      // Corners count from 0 and OBJ from 1: 0, 1, 2 become "f 1 2 3".
      out += std::to_string(c + 1);
    }
    out += "\n";
  }
  return out;
}

std::string WriteMtl(const TslObject& object, const std::string& source) {
  // The set drops repeats and sorts: ramps 5, 3, 5 give ramp3, then ramp5.
  std::set<int> used;
  for (const TslPolygon& p : object.polygons) used.insert(p.ramp);
  std::string out = "# materials of " + source + ": the show's colour ramps, each as its middle colour\n";
  for (int ramp : used) {
    if (ramp < 1 || ramp > 15) continue;
    const auto kd = RampMiddle(ramp);
    char line[96];
    std::snprintf(line, sizeof line, "Kd %.4f %.4f %.4f\n", kd[0], kd[1], kd[2]);
    out += "\nnewmtl ramp" + std::to_string(ramp) + "\n# " + RampName(ramp) + "\n" + line;
  }
  return out;
}

}  // namespace rdata
