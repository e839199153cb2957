// Reading Wavefront OBJ models and the diffuse colours of their MTL material files: only
// what an object of the show can hold (vertex positions, polygon faces, material names).
// Texture coordinates, normals, groups, smoothing and free-form geometry are skipped.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

struct ObjFace {
  std::vector<int> corners;  // 0-based vertex indexes, in the file's order
  int line = 0;
  std::string material;      // the `usemtl` in force; empty before the first
};

struct ObjModel {
  std::vector<Point3> vertices;  // as written: x right, y up, z toward the viewer (by custom)
  std::vector<int> vertex_lines;
  std::vector<ObjFace> faces;
  std::vector<std::string> material_libraries;  // `mtllib` file names, relative to the model
  std::map<std::string, int> material_lines;    // each material's first `usemtl` line
};

// DataError "line N: ..." for anything malformed: a bad number, a face with fewer than
// three corners, an index naming no vertex. Skipped statements that carry geometry the
// show cannot hold (lines, points, curves) are warnings.
ObjModel ParseObj(const std::string& text, Findings& warnings);

// Each material's first diffuse colour (Kd r g b); DataError "line N: ..." on a bad one.
std::map<std::string, std::array<double, 3>> ParseMtlColours(const std::string& text);

}  // namespace rdata
