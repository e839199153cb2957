/*
 * Turns a mesh into the show's object file, in memory or on disk; encoding finishes before writing
 * begins, so a mesh the format refuses leaves the file untouched.
 */
#include "assets/objects/tsl_file.h"

#include "assets/formats/bytes.h"

namespace objects {

formats::TslObject ToTslObject(const Mesh& mesh) {
  formats::TslObject object;
  object.vertices = mesh.Vertices();
  for (const Face& f : mesh.Faces()) object.polygons.push_back({f.corners, f.ramp});
  return object;
}

std::vector<std::uint8_t> EncodeTsl(const Mesh& mesh) { return formats::EncodeTsl(ToTslObject(mesh)); }

void WriteTsl(const Mesh& mesh, const std::filesystem::path& path) { formats::WriteFileBytes(path, EncodeTsl(mesh)); }

}  // namespace objects
