// Turning a model, as read from any modelling format, into an object of the polygon show.
//
// Axes: models are by custom y-up with the front view looking down -z (the viewer on
// +z); Z-up programs look down +y. Either way the model's front ends up facing the
// show's viewer at rest and its up stays up, by a proper rotation: with y up, the show's
// (x, y, z) = (-x, z, y) of the model; with z up, (-x, -y, z). Any other axis, of either
// sign, can be up too: the model is turned about its x axis (or, for x up, about z) until
// that axis points up. A rotation keeps every
// face's winding, and the modelling formats' front side (corners counter-clockwise seen
// from outside) is also the show's, so corner order is kept as it is (unless flipped).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_mesh.h"

namespace rdata {

enum class UpAxis { kX, kNegX, kY, kNegY, kZ, kNegZ };

// "x", "-x", "y", "-y", "z", "-z" (a leading '+' is allowed); nullopt for anything else.
std::optional<UpAxis> ParseUpAxis(const std::string& text);
const char* UpAxisName(UpAxis up);

struct MeshToTslOptions {
  std::optional<double> scale;  // multiply every coordinate
  std::optional<double> fit;    // scale so the farthest vertex lies this far from the origin
  bool center = false;          // move the middle of the bounding box to the origin
  UpAxis up = UpAxis::kY;
  bool flip = false;            // reverse every face (for models wound clockwise)
  std::map<std::string, int> material_ramps;  // NAME=RAMP
  std::optional<int> default_ramp;            // faces with no material and no colour
  bool drop_unused = false;     // leave out vertices no face uses
  bool split = true;            // split faces the show cannot draw; otherwise refuse them
  std::optional<int> max_faces;  // simplify to at most this many polygons
  bool hull = false;            // take the convex hull of the model
  bool textures = true;         // a textured face takes the colour of its texture
  bool face_viewer = false;     // turn a flat model so that its broad side faces the viewer
};

struct MeshToTslResult {
  TslObject object;
  Findings notes;  // warnings and what was split, left out or simplified, by face
  int split_faces = 0;
  int dropped_faces = 0;
  // When the model was simplified (or its hull taken): its size before, as the file
  // holds it (the vertices kept and the faces).
  bool simplified = false;
  std::size_t vertices_before = 0;
  std::size_t polygons_before = 0;
};

// The show's axes of a model's point, and back.
Point3 ModelToShowAxes(const Point3& p, UpAxis up);
Point3 ShowToModelAxes(const Point3& p, UpAxis up);

// The colour ramp of each face: its material's by name (ramp1..ramp15 or a ramp's
// colour name, or as `material_ramps` maps it), else the colour of its texture under it,
// else its material's colour, else its vertex colours, else the next ramp in order (one
// per material, from ramp 1).
std::vector<int> FaceRamps(const SourceMesh& mesh, const MeshToTslOptions& options, Findings& notes);

// DataError for a model that cannot be made into an object file: coordinates that do not
// fit 16 bits, a face that cannot be split, nothing left with any area.
MeshToTslResult ConvertMeshToTsl(const SourceMesh& mesh, const MeshToTslOptions& options);

}  // namespace rdata
