// Turning a Wavefront OBJ model into an object of the polygon show.
//
// Axes: OBJ models are by custom y-up with the front view looking down -z (the viewer on
// +z); Z-up programs look down +y. Either way the model's front ends up facing the
// show's viewer at rest and its up stays up, by a proper rotation: with y up, the show's
// (x, y, z) = (-x, z, y) of the OBJ; with z up, (-x, -y, z). A rotation keeps every
// face's winding, and OBJ's front side (corners counter-clockwise seen from outside) is
// also the show's, so corner order is kept as it is (unless --flip).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/obj_reader.h"

namespace rdata {

enum class UpAxis { kY, kZ };

struct ObjToTslOptions {
  std::optional<double> scale;  // multiply every coordinate
  std::optional<double> fit;    // scale so the farthest vertex lies this far from the origin
  bool center = false;          // move the middle of the bounding box to the origin
  UpAxis up = UpAxis::kY;
  bool flip = false;            // reverse every face (for models wound clockwise)
  std::map<std::string, int> material_ramps;  // --map NAME=RAMP
  bool match_kd = false;        // other materials by their Kd colour
  int default_ramp = 1;         // faces before any usemtl
  bool drop_unused = false;     // leave out vertices no face uses
  bool split = true;            // split faces the show cannot draw; otherwise refuse them
};

struct ObjToTslResult {
  TslObject object;
  Findings notes;  // warnings and what was split or left out, by OBJ line
  int split_faces = 0;
  int dropped_faces = 0;
};

// The show's axes of an OBJ point, and back.
Point3 ObjToShowAxes(const Point3& p, UpAxis up);
Point3 ShowToObjAxes(const Point3& p, UpAxis up);

// DataError for a model that cannot be made into an object file: coordinates that do not
// fit 16 bits, materials with no ramp, a face that cannot be split, too many vertices or
// polygons. `kd_colours` holds the materials' colours (for match_kd).
ObjToTslResult ConvertObjToTsl(const ObjModel& model, const ObjToTslOptions& options,
                               const std::map<std::string, std::array<double, 3>>& kd_colours);

}  // namespace rdata
