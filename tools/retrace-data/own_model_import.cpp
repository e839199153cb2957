/*
 * Chooses a model's reader by the format table's entry for its path and hands it the file's bytes.
 * Readers of formats that refer to other files also get a lookup function bound to the model's
 * folder and a picture decoder, so they need not touch the file system themselves.
 */
#include "tools/retrace-data/own_model_import.h"

#include <system_error>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/image_decode.h"
#include "tools/retrace-data/model_readers.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

CompanionFiles Beside(const fs::path& model) {
  return [folder = model.parent_path()](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    const fs::path plain = fs::path(name).filename();
    // Whatever folders the model writes are dropped: "textures/wood.png" is looked up as
    // "wood.png" beside the model. The folder is held by value, so the function may outlive the
    // path it was made from.
    if (plain.empty() || plain == "." || plain == "..") return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(folder / plain, ec)) return std::nullopt;
    return ReadWholeFile(folder / plain);
  };
}

}  // namespace

bool HasOwnReader(const fs::path& path) {
  const FileFormat* format = FormatFor(path, FileKind::kModel);
  return format != nullptr && format->reader == FileReader::kOwn;
}

// Call it for paths HasOwnReader accepts: anything that is neither OBJ nor PLY, an unknown format
// included, goes to the glTF reader.
SourceMesh ReadWithOwnReader(const fs::path& path, Findings& notes) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  const FileFormat* format = FormatFor(path, FileKind::kModel);
  const std::string name = format != nullptr ? format->name : "";
  const PictureDecoder decode = [](std::span<const std::uint8_t> picture) { return DecodeImage(picture); };
  if (name == "OBJ") return ReadObjModel(bytes, Beside(path), notes, decode);
  if (name == "PLY") return ReadPlyModel(bytes, notes);
  return ReadGltfModel(bytes, Beside(path), notes, decode);  // a .gltf or .glb, told apart by content
}

}  // namespace rdata
