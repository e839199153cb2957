// The README and docs/PERFORMANCE.md against the code, where they state a fact the code
// has: the window's keys, the temporary name of an output, the line a recording ends with,
// the recording qualities, the options its commands give, and the files, benchmarks and
// documents they name. (The tables of programs, options and endings are held in
// parts_list_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/output_descriptor.h"
#include "host/capture/recording_written.h"
#include "host/capture/video_sink.h"
#include "host/options/option_table.h"
#include "host/player/controls.h"
#include "parts/show_parts.h"
#include "pc/timing.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;

const fs::path kSource = RETRACE_SOURCE_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ReadmeLines() { return Lines(ReadFile(kSource / "README.md")); }

// The rows of the table under `head`, without its |---| line.
std::vector<std::string> TableRows(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> rows;
  const auto at = std::find(lines.begin(), lines.end(), head);
  if (at == lines.end()) return rows;
  for (auto line = at + 2; line != lines.end() && line->rfind("|", 0) == 0; ++line) rows.push_back(*line);
  return rows;
}

// The first cell of a row, without its backticks.
std::string FirstCell(const std::string& row) {
  std::string cell = row.substr(2, row.find(" |", 2) - 2);
  std::erase(cell, '`');
  return cell;
}

TEST(Readme, TheWindowsKeysAreThePlayersControls) {
  const std::vector<std::string> rows = TableRows(ReadmeLines(), "| window key | does |");
  std::vector<std::string> expected;
  for (const host::player::ControlKey& key : host::player::ControlKeys())
    expected.push_back("| " + std::string(key.keys) + " | " + std::string(key.what) + " |");
  EXPECT_EQ(rows, expected) << "the README's table of the window's keys";
}

// Every temporary name the README gives is the one an output is written under.
TEST(Readme, TheTemporaryNameIsTheOneAnOutputIsWrittenUnder) {
  TempDir dir;
  host::OutputDescriptor output((dir / "show.mp4").string(), nullptr);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  const std::string readme = ReadFile(kSource / "README.md");
  const std::regex said(R"(`(\.NAME[^`]*\.part)`)");
  int count = 0;
  for (auto m = std::sregex_iterator(readme.begin(), readme.end(), said); m != std::sregex_iterator(); ++m, ++count) {
    // NAME is the file's name, each X a hexadecimal digit.
    std::string pattern;
    const std::string form = (*m)[1];
    for (std::size_t i = 0; i < form.size(); ++i) {
      if (form.compare(i, 4, "NAME") == 0) {
        pattern += R"(show\.mp4)";
        i += 3;
      } else if (form[i] == 'X') {
        pattern += "[0-9a-f]";
      } else {
        pattern += form[i] == '.' ? std::string("\\.") : std::string(1, form[i]);
      }
    }
    EXPECT_TRUE(std::regex_match(names[0], std::regex(pattern))) << form << " is not " << names[0];
  }
  EXPECT_GT(count, 0) << "the README gives no temporary name";
}

// The README's example of the line a recording ends with is in the code's own format.
TEST(Readme, TheRecordingsLastLineIsInTheCodesFormat) {
  const std::regex line(R"(\w+: wrote (\S+): (\d+\.\d\d) s, (\d+) frames, \d+(\.\d+)? (kB|MB|GB))");
  int count = 0;
  for (const std::string& text : ReadmeLines()) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    ++count;
    const double seconds = std::stod(m[2]);
    const auto retraces = static_cast<std::int64_t>(seconds * pc::kTicksPerSecond / pc::kTicksPerFrame + 0.5);
    const std::string code = host::RecordingWrittenLine({m[1], std::stoll(m[3]), retraces});
    EXPECT_EQ(m.str().substr(m.str().find("wrote")).rfind(code, 0), 0u) << text << "\nthe code: " << code;
  }
  EXPECT_GT(count, 0) << "the README shows no line of what a recording wrote";
}

TEST(Readme, TheRecordingQualitiesAreTheOnesTaken) {
  const std::vector<std::string> rows = TableRows(ReadmeLines(), "| quality | codec | what it is for |");
  std::set<std::string> qualities;
  for (const std::string& row : rows) {
    const std::string cell = FirstCell(row);
    const std::string quality = cell.substr(0, cell.find(' '));
    qualities.insert(quality);
    EXPECT_EQ(host::RecordingChoiceProblem("x.mkv", quality), "") << quality;
    // The default said is the option table's.
    if (cell.find("default for .mp4") != std::string::npos) {
      EXPECT_NE(host::FindOption("--record-quality")->default_value.find(quality + " for .mp4"), std::string::npos);
    }
  }
  EXPECT_EQ(qualities, (std::set<std::string>{"fast", "share", "lossless"}));
  EXPECT_NE(host::RecordingChoiceProblem("x.mkv", "best"), "");
}

// A command the README gives to a program of the show takes only options it has.
TEST(Readme, ItsCommandsGiveOnlyTheProgramsOptions) {
  std::set<std::string> programs{"retrace"};
  for (const parts::Part& p : parts::kShow) programs.insert(std::string(p.name));
  const std::regex option(R"((^|\s)(--?[a-z][a-z-]*))");
  int count = 0;
  for (const std::string& text : ReadmeLines()) {
    if (text.rfind("    ", 0) != 0) continue;  // a command: an indented line
    std::istringstream words(text);
    std::string first;
    words >> first;
    if (first == "cd") continue;
    if (!programs.contains(fs::path(first).filename().string())) continue;
    ++count;
    const std::string command = text.substr(0, text.find('#'));
    for (auto m = std::sregex_iterator(command.begin(), command.end(), option); m != std::sregex_iterator(); ++m)
      EXPECT_NE(host::FindOption((*m)[2].str()), nullptr) << (*m)[2] << " in: " << text;
  }
  EXPECT_GT(count, 0) << "the README gives no command of the show";
}

// The scripts, benchmarks and documents the README and docs/PERFORMANCE.md name are there.
TEST(Readme, TheFilesAndBenchmarksItNamesAreThere) {
  const std::regex path(R"((^|[\s`(])((scripts|bench|docs|build/bench)/[A-Za-z0-9_./-]*[A-Za-z0-9_]))");
  for (const char* document : {"README.md", "docs/PERFORMANCE.md"}) {
    const std::string text = ReadFile(kSource / document);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), path); m != std::sregex_iterator(); ++m) {
      const std::string named = (*m)[2];
      if (named.rfind("build/bench/", 0) == 0) {
        // A benchmark the build makes: build/bench/FOLDER/NAME from bench/FOLDER.
        const fs::path relative = fs::path(named).lexically_relative("build");
        const std::string cmake = ReadFile(kSource / relative.parent_path() / "CMakeLists.txt");
        EXPECT_NE(cmake.find("add_executable(" + relative.filename().string()), std::string::npos)
            << document << " names " << named;
      } else {
        EXPECT_TRUE(fs::exists(kSource / named)) << document << " names " << named;
      }
    }
  }
}

}  // namespace
