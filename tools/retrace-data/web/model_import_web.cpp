// The page's model import: the readers of our own, for the formats the page takes. A model's
// companion files (an OBJ's material library, a glTF's buffers) are looked up by plain name
// beside it, among the files dropped with it, and never by a path the model writes.
#include <system_error>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/model_readers.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

CompanionFiles Beside(const fs::path& model) {
  return [folder = model.parent_path()](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    const fs::path plain = fs::path(name).filename();
    if (plain.empty() || plain == "." || plain == "..") return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(folder / plain, ec)) return std::nullopt;
    return ReadWholeFile(folder / plain);
  };
}

}  // namespace

SourceMesh ImportModel(const fs::path& path, Findings& notes) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  const std::string ext = LowerExtension(path);
  if (ext == ".obj") return ReadObjModel(bytes, Beside(path), notes);
  if (ext == ".gltf" || ext == ".glb") return ReadGltfModel(bytes, Beside(path), notes);
  throw DataError("cannot read the model: the page reads OBJ, glTF and GLB models");
}

// Only PLY clouds come here (point lists as text are read by the command itself), and the
// page has no PLY reader.
std::vector<Point3> ImportPoints(const fs::path&) {
  throw DataError("cannot read the points: the page reads point lists as text (x y z lines); PLY needs the installed tool");
}

}  // namespace rdata
