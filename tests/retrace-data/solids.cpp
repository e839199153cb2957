/*
 * Builds simple closed solids in memory and turns them into model files or text for tests to read
 * back. Cube, Tetrahedron and Sphere fill a Solid with vertices and with faces that index them
 * from 0, the corners running anticlockwise seen from outside. Export and ObjText depend on that
 * order: the first computes outward normals from it, the second writes the faces just as they
 * stand. Export goes through an Assimp scene, while ObjText and PlyPoints print their text
 * directly.
 */
#include "tests/retrace-data/solids.h"

#include <cmath>
#include <sstream>

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

namespace solids {

Solid Cube(double h) {
  Solid s;
  // The bits of i choose the signs of x, y and z: corner 5 is binary 101, so (h, -h, h). The edge
  // is 2h long, and the face lists below rely on this numbering.
  for (int i = 0; i < 8; i++) s.vertices.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
  s.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return s;
}

Solid Tetrahedron(double a) {
  Solid s;
  // Four alternate corners of a cube with edge 2a, which makes all six edges equally long.
  s.vertices = {{a, a, a}, {-a, -a, a}, {-a, a, -a}, {a, -a, -a}};
  s.faces = {{0, 1, 3}, {0, 2, 1}, {0, 3, 2}, {1, 2, 3}};
  return s;
}

Solid Sphere(double r, int rings, int segments) {
  const double pi = 3.14159265358979323846;
  Solid s;
  s.vertices.push_back({0, r, 0});
  // The poles are single vertices, so the rings run from 1 to rings - 1. At least 2 rings are
  // needed, as the caps below use ring 1.
  for (int i = 1; i < rings; i++) {
    const double a = pi * i / rings;
    for (int j = 0; j < segments; j++) {
      const double b = 2 * pi * j / segments;
      // The minus on z makes growing j run anticlockwise seen from above, which turns the faces
      // below outward.
      s.vertices.push_back({r * std::sin(a) * std::cos(b), r * std::cos(a), -r * std::sin(a) * std::sin(b)});
    }
  }
  s.vertices.push_back({0, -r, 0});
  // Vertex 0 is the top pole, hence the 1. The remainder closes the seam: with 8 segments at(1, 8)
  // is vertex 1 again.
  auto at = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
  const int bottom = static_cast<int>(s.vertices.size()) - 1;
  for (int j = 0; j < segments; j++) {
    s.faces.push_back({0, at(1, j), at(1, j + 1)});
    for (int i = 1; i + 1 < rings; i++) {
      s.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
    s.faces.push_back({at(rings - 1, j), bottom, at(rings - 1, j + 1)});
  }
  return s;
}

bool Export(const Solid& solid, const std::string& format, const std::filesystem::path& path,
            const std::optional<std::array<float, 3>>& colour) {
  aiScene scene;  // its destructor frees what is hung on it
  scene.mRootNode = new aiNode("root");
  scene.mNumMaterials = 1;
  // The scene's destructor uses delete[] on its arrays, so they have to come from new[].
  scene.mMaterials = new aiMaterial*[1];
  scene.mMaterials[0] = new aiMaterial;
  const aiString name(colour ? "paint" : "plain");
  scene.mMaterials[0]->AddProperty(&name, AI_MATKEY_NAME);
  // The colour is stored as both diffuse and base colour, so a format that takes just one of them
  // still gets it.
  if (colour) {
    const aiColor3D diffuse((*colour)[0], (*colour)[1], (*colour)[2]);
    scene.mMaterials[0]->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    const aiColor4D base((*colour)[0], (*colour)[1], (*colour)[2], 1);
    scene.mMaterials[0]->AddProperty(&base, 1, AI_MATKEY_BASE_COLOR);
  }
  std::vector<std::array<int, 3>> triangles;
  for (const auto& f : solid.faces) {
    // Cuts a face into a fan around its first corner: 0, 2, 3, 1 becomes 0, 2, 3 and 0, 3, 1. This
    // holds for convex faces and keeps their direction.
    for (std::size_t i = 1; i + 1 < f.size(); i++) triangles.push_back({f[0], f[i], f[i + 1]});
  }
  auto* mesh = new aiMesh;
  mesh->mName = "solid";
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mMaterialIndex = 0;
  // Every corner its own vertex, with its face's normal, as exporters expect.
  mesh->mNumVertices = static_cast<unsigned>(3 * triangles.size());
  mesh->mVertices = new aiVector3D[mesh->mNumVertices];
  mesh->mNormals = new aiVector3D[mesh->mNumVertices];
  mesh->mNumFaces = static_cast<unsigned>(triangles.size());
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (std::size_t t = 0; t < triangles.size(); t++) {
    aiVector3D p[3];
    for (int k = 0; k < 3; k++) {
      const auto& v = solid.vertices[static_cast<std::size_t>(triangles[t][k])];
      p[k] = aiVector3D(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
    }
    // In Assimp ^ is the cross product, so the corner order decides which way the normal points.
    const aiVector3D n = ((p[1] - p[0]) ^ (p[2] - p[0])).Normalize();
    aiFace& face = mesh->mFaces[t];
    face.mNumIndices = 3;
    face.mIndices = new unsigned[3];
    for (int k = 0; k < 3; k++) {
      const unsigned at = static_cast<unsigned>(3 * t + k);
      mesh->mVertices[at] = p[k];
      mesh->mNormals[at] = n;
      face.mIndices[k] = at;
    }
  }
  scene.mNumMeshes = 1;
  scene.mMeshes = new aiMesh*[1];
  scene.mMeshes[0] = mesh;
  scene.mRootNode->mNumMeshes = 1;
  scene.mRootNode->mMeshes = new unsigned[1]{0};
  Assimp::Exporter exporter;
  return exporter.Export(&scene, format, path.string()) == AI_SUCCESS;
}

std::string ObjText(const Solid& solid, const std::string& material, const std::string& mtllib) {
  std::ostringstream out;
  if (!mtllib.empty()) out << "mtllib " << mtllib << "\n";
  for (const auto& v : solid.vertices) out << "v " << v[0] << " " << v[1] << " " << v[2] << "\n";
  if (!material.empty()) out << "usemtl " << material << "\n";
  for (const auto& f : solid.faces) {
    out << "f";
    // OBJ counts vertices from 1, the solid from 0.
    for (int c : f) out << " " << c + 1;
    out << "\n";
  }
  return out.str();
}

std::string PlyPoints(const std::vector<std::array<double, 3>>& points) {
  std::ostringstream out;
  // The count must equal the number of lines that follow, and the properties stand in the order
  // the coordinates are written.
  out << "ply\nformat ascii 1.0\nelement vertex " << points.size() << "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
  for (const auto& p : points) out << p[0] << " " << p[1] << " " << p[2] << "\n";
  return out.str();
}

}  // namespace solids
