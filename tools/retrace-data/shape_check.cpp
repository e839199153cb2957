/*
 * Rebuilds each polygon of an object from its corner indexes, has AnalyseFace judge its shape, and
 * turns the verdict into faults the user can read. Each fault carries the polygon's place, made
 * from its number and the offsets handed in. The object itself is not changed.
 */
#include "tools/retrace-data/shape_check.h"

#include <cstdio>
#include <string>

#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

void CheckTslShapes(const TslObject& object, const std::vector<std::size_t>& polygon_offsets, Findings& findings) {
  const int vertex_count = static_cast<int>(object.vertices.size());
  for (std::size_t i = 0; i < object.polygons.size(); i++) {
    const TslPolygon& p = object.polygons[i];
    std::vector<Point3> corners;
    // A polygon with fewer than three corners is passed over in silence too, just like one with a
    // bad index.
    bool in_range = p.corners.size() >= 3;
    for (int c : p.corners) {
      if (c < 0 || c >= vertex_count) {
        in_range = false;
        break;
      }
      const auto& v = object.vertices[static_cast<std::size_t>(c)];
      corners.push_back({double(v[0]), double(v[1]), double(v[2])});
    }
    if (!in_range) continue;
    const std::string place = PolygonPlace(i, polygon_offsets);
    const FaceShape shape = AnalyseFace(corners);
    if (shape.degenerate) {
      findings.Fault(place, "has no area: all its corners lie on one line");
      // Without an area the other tests say nothing useful, so this fault stands alone; the ones
      // below can add up for one polygon.
      continue;
    }
    if (shape.start_collinear) {
      findings.Fault(place, "its first three corners lie on one line, so the show finds no normal or front side for it");
    }
    if (!shape.planar) {
      char deviation[64];
      std::snprintf(deviation, sizeof deviation, "%.1f units off its plane (at most %.1f)", shape.plane_deviation, shape.tolerance);
      findings.Fault(place, std::string("is bent: a corner lies ") + deviation);
    }
    if (!shape.convex) findings.Fault(place, "is concave or crosses itself, and the show fills polygons as convex fans");
  }
}

}  // namespace rdata
