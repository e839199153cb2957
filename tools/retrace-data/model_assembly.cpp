/*
 * Builds a SourceMesh one element at a time for a model reader. Points and face corners pass
 * through the same welding step, so equal positions share one vertex. A caller takes a material's
 * index from Material, hands it to Face, and calls Finish last, because that moves the mesh out.
 */
#include "tools/retrace-data/model_assembly.h"

#include <cmath>

namespace rdata {

std::string NonFiniteCoordinate(const Point3& p) {
  for (int k = 0; k < 3; k++) {
    if (std::isnan(p[k])) return std::string("its ") + "xyz"[k] + " is NaN (not a number)";
    if (std::isinf(p[k])) return std::string("its ") + "xyz"[k] + " is infinite";
  }
  return {};
}

int MeshAssembly::Vertex(const Point3& p, const std::string& where) {
  // A position that is not a number would break the welding's order, and no object can
  // hold one anyway.
  if (const std::string why = NonFiniteCoordinate(p); !why.empty()) throw DataError(where + why);
  // The index offered is the size before the push, so it is the new vertex's own place; a repeated
  // position keeps its first index. Points A, B, A give 0, 1, 0.
  const auto [it, added] = welded_.emplace(p, static_cast<int>(mesh_.vertices.size()));
  if (added) mesh_.vertices.push_back(p);
  return it->second;
}

void MeshAssembly::Point(const Point3& p) { Vertex(p, "a point of the model: "); }

void MeshAssembly::Line() {
  // Face, line, face are numbered 1, 2, 3, and the mesh then holds faces 1 and 3.
  face_number_++;
  lines_left_out_ = true;
}

void MeshAssembly::Face(const std::vector<Point3>& corners, int material, const std::optional<Colour>& colour,
                        const std::optional<Colour>& texture_colour) {
  SourceFace face;
  face.number = ++face_number_;
  face.material = material;
  face.colour = colour;
  face.texture_colour = texture_colour;
  face.corners.reserve(corners.size());
  for (std::size_t k = 0; k < corners.size(); k++) {
    face.corners.push_back(Vertex(corners[k], "face " + std::to_string(face.number) + ": corner " + std::to_string(k + 1) + ": "));
  }
  mesh_.faces.push_back(std::move(face));
}

int MeshAssembly::Material(const std::string& key, const SourceMaterial& material) {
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
  // "tex/" leaves an empty name and "tex/.." leaves "..", neither of which names a file. An unset
  // function is caught here too, since calling it would throw std::bad_function_call.
  if (plain.empty() || plain == "." || plain == ".." || !companions) return std::nullopt;
  return companions(plain);
}

}  // namespace rdata
