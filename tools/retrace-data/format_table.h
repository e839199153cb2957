// The one table of the files the tool reads and checks (formats.json, built into the tool
// and copied beside the page): for each extension, what the file holds, which reader takes
// it and whether the page reads it too. The commands choose their readers by it, and the
// help and the messages name the formats from it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rdata {

enum class FileKind { kModel, kPicture, kPoints, kObject, kBalls, kShowPicture };
enum class FileReader { kOwn, kImport, kPicture, kSvg, kPoints, kShow };

struct FileFormat {
  std::string name;                     // as the help names it: "OBJ", "COLLADA"
  std::vector<std::string> extensions;  // lower case, without the dot
  FileKind kind = FileKind::kModel;
  FileReader reader = FileReader::kOwn;
  bool page = false;                    // the page reads it too
  bool made_z_up = false;               // most often made with z up (3D printing's, CAD's)
};

// Every row of the table, in its order.
const std::vector<FileFormat>& FormatTable();

// The row for the file's extension (in any case) among the formats of `kind`, or nullptr.
const FileFormat* FormatFor(const std::filesystem::path& path, FileKind kind);

// The names of the formats of `kind`, in the table's order, each once: "OBJ, glTF, GLB".
// `page_only` keeps those the page reads.
std::string FormatNames(FileKind kind, bool page_only = false);

// The same, with the reader: "OBJ, glTF, GLB and PLY" of one reader.
std::string FormatNames(FileKind kind, FileReader reader);

// The first `most` names of `kind`, for a line of the help: "OBJ, glTF, GLB, PLY...".
std::string FirstFormatNames(FileKind kind, std::size_t most);

// The extensions of `kind`, each with its dot: ".tsl, .dot".
std::string FormatExtensions(FileKind kind);

}  // namespace rdata
