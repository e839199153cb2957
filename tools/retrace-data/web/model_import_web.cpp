// The page's model import: the readers of our own, for the formats the page takes, as the
// installed tool reads them too.
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/own_model_import.h"

namespace rdata {

SourceMesh ImportModel(const std::filesystem::path& path, Findings& notes) {
  if (HasOwnReader(path)) return ReadWithOwnReader(path, notes);
  throw DataError("cannot read the model: the page reads OBJ, glTF and GLB models");
}

// Only PLY clouds come here (point lists as text are read by the command itself), and the
// page has no PLY reader.
std::vector<Point3> ImportPoints(const std::filesystem::path&) {
  throw DataError("cannot read the points: the page reads point lists as text (x y z lines); PLY needs the installed tool");
}

}  // namespace rdata
