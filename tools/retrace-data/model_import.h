// Reading models of the common modelling formats (OBJ, glTF and GLB, STL, PLY, FBX, 3DS,
// COLLADA and what else the import library knows) into a SourceMesh, and point clouds
// (PLY) into points.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_mesh.h"

namespace rdata {

// Every mesh of the file in its scene's placement, its corners welded by position (in
// the order they first appear) and its faces in the file's order. Point elements add
// their vertices in order, so that vertices no face uses are kept. DataError for a file
// that cannot be read or holds no faces; what the import leaves out is noted in `notes`.
// OBJ, glTF and GLB are read by the tool's own readers (as in the page), the rest by the
// import library.
SourceMesh ImportModel(const std::filesystem::path& path, Findings& notes);

// The model read by the import library, whatever its format (the own readers' tests
// compare the two).
SourceMesh ImportModelWithLibrary(const std::filesystem::path& path, Findings& notes);

// Every vertex of every mesh in the file, in order (a PLY point cloud, or a mesh's corners).
std::vector<Point3> ImportPoints(const std::filesystem::path& path);

}  // namespace rdata
