/*
 * Builds a mesh from elements given one at a time, welding equal positions into one vertex; Finish
 * must come last, as it moves the mesh out while the lookup tables keep their old indices.
 */
#include "tools/retrace-data/model_assembly.h"

#include <cmath>

namespace rdata {

int MeshAssembly::Vertex(const Point3& p) {
  // A position that is not a number would break the welding's order, and no object can
  // hold one anyway.
  for (double c : p) {
    if (!std::isfinite(c)) throw DataError("the model has a vertex whose coordinates are not all finite numbers");
  }
  // The size before the push is the new vertex's index: with 3 stored, a new position gets 3, and
  // a repeated one keeps its first index.
  const auto [it, added] = welded_.emplace(p, static_cast<int>(mesh_.vertices.size()));
  if (added) mesh_.vertices.push_back(p);
  return it->second;
}

void MeshAssembly::Point(const Point3& p) { Vertex(p); }

void MeshAssembly::Line() {
  // A line uses up a number, so faces on either side of it are 1 and 3.
  face_number_++;
  lines_left_out_ = true;
}

void MeshAssembly::Face(const std::vector<Point3>& corners, int material, const std::optional<Colour>& colour) {
  SourceFace face;
  face.number = ++face_number_;
  face.material = material;
  face.colour = colour;
  face.corners.reserve(corners.size());
  for (const Point3& p : corners) face.corners.push_back(Vertex(p));
  mesh_.faces.push_back(std::move(face));
}

int MeshAssembly::Material(const std::string& key, const SourceMaterial& material) {
  // The key alone decides: a later material under the same key is ignored.
  const auto [it, added] = materials_.emplace(key, static_cast<int>(mesh_.materials.size()));
  if (added) mesh_.materials.push_back(material);
  return it->second;
}

SourceMesh MeshAssembly::Finish(Findings& notes) {
  if (lines_left_out_) notes.Warning("", "lines of the model are not faces and are left out");
  if (mesh_.faces.empty()) throw DataError("the model has no faces");
  return std::move(mesh_);
}

std::string PlainFileName(const std::string& name) {
  const auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::optional<std::vector<std::uint8_t>> Companion(const CompanionFiles& companions, const std::string& name) {
  const std::string plain = PlainFileName(name);
  // Calling an empty std::function would throw, so it counts as no companion.
  if (plain.empty() || plain == "." || plain == ".." || !companions) return std::nullopt;
  return companions(plain);
}

}  // namespace rdata
