// A model as any modelling program's file holds it, once read: positions, polygon faces
// and their materials, in the file's own axes and units. The conversion to an object of
// the show starts from this, so it needs no file or import library.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

using Colour = std::array<double, 3>;  // red, green, blue, 0 to 1

struct SourceMaterial {
  std::string name;              // empty for a file's stand-in material
  std::optional<Colour> colour;  // its diffuse or base colour, when the file gives one
};

struct SourceFace {
  std::vector<int> corners;      // indexes into SourceMesh::vertices
  int material = -1;             // index into SourceMesh::materials, or -1
  std::optional<Colour> colour;  // the mean of its corners' vertex colours, when it has them
  std::optional<Colour> texture_colour;  // the mean of its material's texture under it, when read
  int number = 0;                // 1-based, in the file's order, for messages
};

struct SourceMesh {
  std::vector<Point3> vertices;  // x right, y up, z toward the viewer (y up) or y away (z up)
  std::vector<SourceFace> faces;
  std::vector<SourceMaterial> materials;
};

}  // namespace rdata
