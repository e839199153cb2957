/*
 * Parses the built-in JSON text into rows once, on the first call of FormatTable, and answers the
 * other functions' questions from those rows. Lookups by extension return pointers into the table,
 * while the functions that make text filter its rows and join the names in table order. A word in
 * the JSON that the two name lists here do not know ends in an exception, so a new kind or reader
 * has to be added in both places.
 */
#include "tools/retrace-data/format_table.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace rdata {

// formats.json as the build found it (format_table_text.cpp, made from it by CMake).
extern const char* const kFormatTableText;

namespace {

// Looks a word of the JSON up in one of the lists below. The throw is a logic_error because the
// table is part of the build, not the user's input.
template <typename Value, std::size_t N>
Value Named(const std::pair<const char*, Value> (&names)[N], const std::string& name, const char* what) {
  for (const auto& [n, value] : names) {
    if (name == n) return value;
  }
  throw std::logic_error(std::string("formats.json: no ") + what + " '" + name + "'");
}

constexpr std::pair<const char*, FileKind> kKinds[] = {
    {"model", FileKind::kModel},   {"picture", FileKind::kPicture}, {"points", FileKind::kPoints},
    {"object", FileKind::kObject}, {"balls", FileKind::kBalls},     {"show-picture", FileKind::kShowPicture}};
constexpr std::pair<const char*, FileReader> kReaders[] = {
    {"own", FileReader::kOwn}, {"import", FileReader::kImport}, {"picture", FileReader::kPicture},
    {"svg", FileReader::kSvg}, {"points", FileReader::kPoints}, {"show", FileReader::kShow}};

// Joins with commas and a final "and": one name stays as it is, two give "A and B", three give "A,
// B and C", none gives an empty string.
std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); i++) list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return list;
}

template <typename Keep>
std::string NamesWhere(Keep keep) {
  std::vector<std::string> names;
  for (const FileFormat& f : FormatTable()) {
    // Rows may share a name, so a name already taken is skipped. The linear search keeps the
    // table's order, which a set would lose.
    if (keep(f) && std::find(names.begin(), names.end(), f.name) == names.end()) names.push_back(f.name);
  }
  return Listed(names);
}

}  // namespace

const std::vector<FileFormat>& FormatTable() {
  // Built on first use and not changed afterwards, so pointers and references to its rows stay
  // good for the rest of the run. If parsing throws, the static stays uninitialised and the next
  // call tries again.
  static const std::vector<FileFormat> rows = [] {
    std::vector<FileFormat> rows;
    const nlohmann::json table = nlohmann::json::parse(kFormatTableText);
    for (const auto& row : table.at("formats")) {
      FileFormat f;
      f.name = row.at("name").get<std::string>();
      f.extensions = row.at("extensions").get<std::vector<std::string>>();
      f.kind = Named(kKinds, row.at("kind").get<std::string>(), "kind");
      f.reader = Named(kReaders, row.at("reader").get<std::string>(), "reader");
      f.page = row.at("page").get<bool>();
      // The one optional member of a row; a missing one of the others makes at() throw.
      f.made_z_up = row.value("made_z_up", false);
      rows.push_back(std::move(f));
    }
    return rows;
  }();
  return rows;
}

const FileFormat* FormatFor(const std::filesystem::path& path, FileKind kind) {
  std::string ext = path.extension().string();
  if (ext.empty()) return nullptr;
  ext.erase(0, 1);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold for bytes above 127.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const FileFormat& f : FormatTable()) {
    // The kind is part of the match, so an extension may stand in rows of different kinds; within
    // one kind the first row wins.
    if (f.kind == kind && std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end()) return &f;
  }
  return nullptr;
}

std::string FormatNames(FileKind kind, bool page_only) {
  return NamesWhere([&](const FileFormat& f) { return f.kind == kind && (f.page || !page_only); });
}

std::string FormatNames(FileKind kind, FileReader reader) {
  return NamesWhere([&](const FileFormat& f) { return f.kind == kind && f.reader == reader; });
}

std::string FirstFormatNames(FileKind kind, std::size_t most) {
  std::vector<std::string> names;
  for (const FileFormat& f : FormatTable()) {
    if (f.kind == kind && std::find(names.begin(), names.end(), f.name) == names.end()) names.push_back(f.name);
  }
  std::string list;
  // Commas only, without "and", because the list may be cut: with most = 2, the names A, B and C
  // give "A, B...".
  for (std::size_t i = 0; i < names.size() && i < most; i++) list += (i == 0 ? "" : ", ") + names[i];
  return list + (names.size() > most ? "..." : "");
}

std::string FormatExtensions(FileKind kind) {
  std::vector<std::string> extensions;
  for (const FileFormat& f : FormatTable()) {
    if (f.kind != kind) continue;
    for (const std::string& e : f.extensions) extensions.push_back("." + e);
  }
  return Listed(extensions);
}

}  // namespace rdata
