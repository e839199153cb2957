// The object file: little-endian signed 16-bit words with no header. The vertex count,
// then x y z of each vertex; the polygon count, then per polygon its corner count, the
// corner indexes and the colour ramp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/objects/mesh.h"

namespace objects {

struct TslPolygon {
  std::vector<int> corners;
  int ramp = 0;
};

struct TslObject {
  std::vector<std::array<std::int16_t, 3>> vertices;
  std::vector<TslPolygon> polygons;
};

std::vector<std::uint8_t> EncodeTsl(const Mesh& mesh);
void WriteTsl(const Mesh& mesh, const std::filesystem::path& path);

// Reads an object file, checking it against the format's limits: at most 300 vertices and
// 300 polygons, 3 to 20 corners each, every corner a vertex of the file, ramps 1 to 15, and
// no words missing. Throws std::runtime_error naming the first breach.
TslObject DecodeTsl(const std::vector<std::uint8_t>& bytes);
TslObject ReadTsl(const std::filesystem::path& path);

}  // namespace objects
