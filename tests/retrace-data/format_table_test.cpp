// The one format table: what it says the import library reads, it reads; and the README's
// own-data section names every format from it, by the table's own lists.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>

#include "tests/support/support.h"
#include "tools/retrace-data/format_table.h"

namespace rdata {
namespace {

TEST(FormatTable, TheImportLibraryReadsEveryFormatTheTableGivesIt) {
  const Assimp::Importer importer;
  for (const FileFormat& f : FormatTable()) {
    if (f.reader != FileReader::kImport) continue;
    for (const std::string& ext : f.extensions) EXPECT_TRUE(importer.IsExtensionSupported("." + ext)) << f.name << " ." << ext;
  }
}

TEST(FormatTable, TheReadmeListsTheFormatsFromTheTable) {
  const std::string readme = test_support::ReadFile(RETRACE_SOURCE_DIR "/README.md");
  const auto start = readme.find("## Bring your own models");
  ASSERT_NE(start, std::string::npos);
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  const std::vector<std::pair<FileKind, FileReader>> lists = {
      {FileKind::kModel, FileReader::kOwn},        {FileKind::kModel, FileReader::kImport}, {FileKind::kPicture, FileReader::kPicture},
      {FileKind::kPicture, FileReader::kSvg},      {FileKind::kPoints, FileReader::kPoints}};
  for (const auto& [kind, reader] : lists) {
    const std::string names = FormatNames(kind, reader);
    EXPECT_NE(section.find("| " + names), std::string::npos) << "the README's table lacks: " << names;
  }
  EXPECT_NE(section.find("the browser reads " + FormatNames(FileKind::kPicture, true)), std::string::npos);
  // Every row of the table is in one of those lists.
  for (const FileFormat& f : FormatTable()) {
    if (f.reader == FileReader::kShow) continue;
    EXPECT_NE(FormatNames(f.kind, f.reader).find(f.name), std::string::npos) << f.name;
  }
}

}  // namespace
}  // namespace rdata
