// A mesh as an object file of the show: its whole-unit vertices, then each face's corners
// and colour ramp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/formats/tsl.h"
#include "assets/objects/mesh.h"

namespace objects {

formats::TslObject ToTslObject(const Mesh& mesh);

// The file's bytes; formats::DataError for a mesh the format cannot hold.
std::vector<std::uint8_t> EncodeTsl(const Mesh& mesh);
void WriteTsl(const Mesh& mesh, const std::filesystem::path& path);

}  // namespace objects
