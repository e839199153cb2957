// The model formats read by the tool's own readers, on the machine and in the page alike
// (OBJ with its material files, glTF and GLB, and PLY), so that one file gives one object wherever
// it is converted.
#pragma once

#include <filesystem>
#include <optional>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_mesh.h"

namespace rdata {

// True for the extensions the format table gives the own readers (.obj, .gltf, .glb, .ply).
bool HasOwnReader(const std::filesystem::path& path);

// The model read by its own reader, with the files it names looked up by plain name in
// its own folder (never by a path the model writes). DataError as ImportModel's.
SourceMesh ReadWithOwnReader(const std::filesystem::path& path, Findings& notes);

}  // namespace rdata
