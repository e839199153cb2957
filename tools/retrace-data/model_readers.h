// Readers of their own for the model formats the page takes (Wavefront OBJ with its
// material files, glTF 2.0 and GLB, and Stanford PLY), giving the same SourceMesh as the import
// library where it reads them right.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_mesh.h"
#include "tools/retrace-data/source_picture.h"
namespace rdata {
// The bytes of a file the model names (an OBJ's material library, a glTF's buffer), by the
// name as the model writes it; nullopt when that file is not at hand.
using CompanionFiles = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;
// A picture's bytes decoded (DataError when they cannot be), for the textures a model's
// materials name; without one, textures are not read.
using PictureDecoder = std::function<SourcePicture(std::span<const std::uint8_t> bytes)>;
// DataError for a file that cannot be read or holds no faces; notes as ImportModel's.
SourceMesh ReadObjModel(std::span<const std::uint8_t> bytes, const CompanionFiles& companions, Findings& notes,
                        const PictureDecoder& decode = {});
// A .gltf (JSON) or .glb (binary), told apart by content.
SourceMesh ReadGltfModel(std::span<const std::uint8_t> bytes, const CompanionFiles& companions, Findings& notes,
                         const PictureDecoder& decode = {});
// A Stanford PLY file (ASCII or binary): its faces and triangle strips.
SourceMesh ReadPlyModel(std::span<const std::uint8_t> bytes, Findings& notes);
// Every vertex of a PLY file, in order (a scan's point cloud).
std::vector<Point3> ReadPlyPoints(std::span<const std::uint8_t> bytes);
}  // namespace rdata
