// Small models made for the tests: a cube, a tetrahedron and a finely divided sphere,
// written in the modelling formats by the import library's own exporters, and the same
// solids as hand-written OBJ text.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace solids {

struct Solid {
  std::vector<std::array<double, 3>> vertices;  // y up
  std::vector<std::vector<int>> faces;          // counter-clockwise seen from outside
};

Solid Cube(double half);
Solid Tetrahedron(double size);
Solid Sphere(double radius, int rings, int segments);

// The solid as one mesh of triangles with one material of `colour` (when given), in the
// exporter's format ("collada", "obj", "stl", "stlb", "ply", "plyb", "3ds", "gltf2",
// "glb2", "fbx"...). False when the exporter fails.
bool Export(const Solid& solid, const std::string& format, const std::filesystem::path& path,
            const std::optional<std::array<float, 3>>& colour);

// The solid as OBJ text, faces as they are; `material` names a usemtl when not empty.
std::string ObjText(const Solid& solid, const std::string& material, const std::string& mtllib);

// Points of the sphere's surface, as an ASCII PLY point cloud.
std::string PlyPoints(const std::vector<std::array<double, 3>>& points);

}  // namespace solids
