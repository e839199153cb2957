// The page's model import: the readers of our own, for the formats the page takes, as the
// installed tool reads them too.
#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/model_readers.h"
#include "tools/retrace-data/own_model_import.h"

namespace rdata {

SourceMesh ImportModel(const std::filesystem::path& path, Findings& notes) {
  if (HasOwnReader(path)) return ReadWithOwnReader(path, notes);
  throw DataError("cannot read the model: the page reads " + FormatNames(FileKind::kModel, true) + " models; " +
                  FormatNames(FileKind::kModel, FileReader::kImport) + " need the installed tool");
}

// Only PLY clouds come here (point lists as text are read by the command itself).
std::vector<Point3> ImportPoints(const std::filesystem::path& path) { return ReadPlyPoints(ReadWholeFile(path)); }

}  // namespace rdata
