// Feeds every input to the own model readers (the first byte chooses OBJ, glTF/GLB or,
// with its bit 2 set, PLY; a file the model names is the rest of the input again), then turns what they read into an
// object of the show. Either may refuse with a DataError; nothing else may happen: what a
// reader gives names only vertices and materials it has, and an object made from it keeps
// the show's limits.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/retrace-data/mesh_to_tsl.h"
#include "tools/retrace-data/model_readers.h"

namespace {

FUZZ_NO_COVERAGE void CheckMesh(const rdata::SourceMesh& mesh) {
  fuzz::Check(!mesh.faces.empty(), "a mesh was given without faces");
  for (const rdata::SourceFace& face : mesh.faces) {
    fuzz::Check(face.corners.size() >= 3, "a face of fewer than three corners");
    for (int corner : face.corners) {
      fuzz::Check(corner >= 0 && static_cast<std::size_t>(corner) < mesh.vertices.size(), "a corner past the vertices");
    }
    fuzz::Check(face.material >= -1 && face.material < static_cast<int>(mesh.materials.size()), "a material past the list");
  }
}

FUZZ_NO_COVERAGE void CheckObject(const rdata::TslObject& object) {
  fuzz::Check(object.vertices.size() <= static_cast<std::size_t>(rdata::kMaxObjectVertices), "too many vertices");
  fuzz::Check(object.polygons.size() <= static_cast<std::size_t>(rdata::kMaxObjectPolygons), "too many polygons");
  for (const rdata::TslPolygon& polygon : object.polygons) {
    fuzz::Check(polygon.ramp >= 1 && polygon.ramp <= 15, "a ramp the show does not have");
    for (const int corner : polygon.corners) {
      fuzz::Check(corner >= 0 && static_cast<std::size_t>(corner) < object.vertices.size(), "a polygon's corner past the vertices");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool ply = (data[0] & 2) != 0;
  const bool obj = !ply && (data[0] & 1) == 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const rdata::CompanionFiles companions = [&](const std::string&) -> std::optional<std::vector<std::uint8_t>> {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  // Any texture decodes to a small picture of four colours, so that texture coordinates
  // of every kind are followed into it.
  const rdata::PictureDecoder decode = [](std::span<const std::uint8_t>) {
    rdata::SourcePicture p;
    p.width = 2;
    p.height = 2;
    p.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    return p;
  };
  rdata::Findings notes;
  rdata::SourceMesh mesh;
  try {
    mesh = ply ? rdata::ReadPlyModel(bytes, notes)
               : obj ? rdata::ReadObjModel(bytes, companions, notes, decode) : rdata::ReadGltfModel(bytes, companions, notes, decode);
  } catch (const rdata::DataError&) {
    return 0;
  }
  CheckMesh(mesh);
  rdata::MeshToTslOptions options;
  options.center = true;
  options.fit = 400;
  try {
    CheckObject(rdata::ConvertMeshToTsl(mesh, options).object);
  } catch (const rdata::DataError&) {
  }
  return 0;
}
