// The parts list and the option table against what they describe: each part's length
// against its program's own run, the README's tables, and the manual pages the build writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/base/exit_status.h"
#include "host/options/option_table.h"
#include "host/run/usage.h"
#include "parts/show_parts.h"
#include "tests/support/support.h"

namespace {

using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ShowPath;
using test_support::TempDir;

// The pieces joined (GCC 12 warns falsely on chains of + of strings).
std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (const std::string_view piece : pieces) out.append(piece);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PartsList, EachLengthIsThatOfThePartsOwnRunWithoutAKey) {
  for (const parts::Part& part : parts::kShow) {
    TempDir dir;
    const std::string name(part.name);
    const auto run = RunProgram(ShowPath(name), {"--headless", "--frame-log", (dir / "log").string()},
                                ShowPath(name).parent_path());
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    const auto rows = test_support::ReadFrameLog(dir / "log");
    ASSERT_FALSE(rows.empty()) << name;
    EXPECT_EQ(rows.back().retrace, part.last_retrace) << "parts.json: the last_retrace of " << name;
  }
}

TEST(PartsList, TheReadmesTableOfProgramsSaysWhatEachShows) {
  // The rows of the table headed "| program | what it shows |".
  std::vector<std::string> rows;
  bool in_table = false;
  for (const std::string& line : Lines(ReadFile(RETRACE_SOURCE_DIR "/README.md"))) {
    if (line == "| program | what it shows |") {
      in_table = true;
    } else if (in_table && line.rfind("|---", 0) != 0) {
      if (line.rfind("|", 0) != 0) break;
      rows.push_back(line);
    }
  }
  std::vector<std::string> expected;
  for (const parts::Part& p : parts::kShow)
    expected.push_back(Cat({"| `", p.name, "` | ", p.shows, " |"}));
  EXPECT_EQ(rows, expected);
}

// The README's option tables: every option a user can give is in a row, with its value and
// its default; every option in a row is in the table.
TEST(OptionTable, TheReadmesTablesAgree) {
  std::vector<std::string> rows;
  for (const std::string& line : Lines(ReadFile(RETRACE_SOURCE_DIR "/README.md")))
    if (line.rfind("| `--", 0) == 0) rows.push_back(line.substr(0, line.find(" |", 2)));
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (entry.user == host::OptionUser::kHidden) continue;
    const std::string form =
        entry.takes_value() ? Cat({"`", entry.name, " ", entry.ValueFor(entry.user == host::OptionUser::kPlayer), "`"})
                           : Cat({"`", entry.name, "`"});
    bool found = false;
    for (const std::string& row : rows) found = found || row.find(form) != std::string::npos;
    EXPECT_TRUE(found) << form << " is in no row of the README's option tables";
  }
  for (const std::string& row : rows) {
    for (std::size_t at = row.find("`--"); at != std::string::npos; at = row.find("`--", at + 1)) {
      const std::string name = row.substr(at + 1, row.find_first_of(" `", at + 1) - at - 1);
      EXPECT_NE(host::FindOption(name), nullptr) << "the README's " << name << " is no option";
    }
  }
  // A default of one word (a number) is said in the option's row.
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (entry.default_value.empty() || entry.default_value.find(' ') != std::string_view::npos) continue;
    const std::string head = Cat({"| `", entry.name, " ", entry.value, "` | "});
    bool said = false;
    for (const std::string& line : Lines(ReadFile(RETRACE_SOURCE_DIR "/README.md")))
      said = said || (line.rfind(head, 0) == 0 && line.find(Cat({"default ", entry.default_value})) != std::string::npos);
    EXPECT_TRUE(said) << entry.name << ": the README's row does not say its default " << entry.default_value;
  }
}

// The statuses a cell of the README's table of endings names: its leading numbers ("129,
// 131, 143 (128 + ...)"), or the one in its parentheses ("its status (0)").
std::vector<int> StatusesNamed(std::string_view cell) {
  std::vector<int> statuses;
  for (std::size_t at = 0; at < cell.size() && std::isdigit(static_cast<unsigned char>(cell[at]));) {
    std::size_t end = at;
    while (end < cell.size() && std::isdigit(static_cast<unsigned char>(cell[end]))) ++end;
    statuses.push_back(std::stoi(std::string(cell.substr(at, end - at))));
    at = cell.compare(end, 2, ", ") == 0 ? end + 2 : cell.size();
  }
  if (statuses.empty() && cell.find('(') != std::string_view::npos)
    statuses.push_back(std::stoi(std::string(cell.substr(cell.find('(') + 1))));
  return statuses;
}

// The README's table of how a run ends has the rows of host/base/exit_status.h, and the
// statuses they name are the statuses --help and the manual pages list, no more, no fewer.
TEST(ExitStatuses, TheReadmesTableAgrees) {
  const std::vector<std::string> lines = Lines(ReadFile(RETRACE_SOURCE_DIR "/README.md"));
  const auto head = std::find(lines.begin(), lines.end(), "| ending | exit status |");
  ASSERT_NE(head, lines.end()) << "the README has no table of how a run ends";
  std::vector<std::string> rows;
  for (auto line = head + 2; line != lines.end() && line->rfind("| ", 0) == 0; ++line) rows.push_back(*line);
  std::vector<std::string> expected;
  std::set<int> named;
  for (const host::RunEnding& ending : host::kRunEndings) {
    expected.push_back(Cat({"| ", ending.ending, " | ", ending.status, " |"}));
    const std::vector<int> statuses = StatusesNamed(ending.status);
    EXPECT_FALSE(statuses.empty()) << ending.ending << ": its status column names no status";
    named.insert(statuses.begin(), statuses.end());
  }
  EXPECT_EQ(rows, expected);
  std::set<int> listed;
  for (const host::ExitStatus& s : host::ExitStatuses()) listed.insert(s.status);
  EXPECT_EQ(named, listed);
}

std::string RoffName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

TEST(ManPages, EachSaysEveryOptionItTakesAndEveryExitStatusAndRendersCleanly) {
  std::vector<std::string> pages{"retrace"};
  for (const parts::Part& p : parts::kShow) pages.emplace_back(p.name);
  const bool have_man = std::system("command -v man > /dev/null 2>&1") == 0;
  for (const std::string& page : pages) {
    const std::filesystem::path path = std::filesystem::path(RETRACE_BINARY_DIR) / "man" / Cat({page, ".6"});
    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty()) << path;
    const bool player = page == "retrace";
    for (const host::OptionEntry& entry : host::OptionTable()) {
      const bool said = text.find(Cat({RoffName(entry.name), entry.takes_value() ? " \"" : "\n"})) != std::string::npos;
      EXPECT_EQ(said, entry.ShownTo(player)) << page << ".6 and " << entry.name;
      if (entry.ShownTo(player) && !entry.default_value.empty()) {
        EXPECT_NE(text.find(Cat({"Default: ", RoffName(entry.default_value)})), std::string::npos) << page << " " << entry.name;
      }
    }
    for (const host::ExitStatus& s : host::ExitStatuses())
      EXPECT_NE(text.find(Cat({".B ", std::to_string(s.status), "\n"})), std::string::npos) << page << " " << s.status;
    EXPECT_NE(text.find("Alt+Enter"), std::string::npos) << page;
    if (have_man) {
      TempDir dir;
      const std::string command =
          Cat({"MANWIDTH=80 man --warnings -l '", path.string(), "' > /dev/null 2> '", (dir / "warnings").string(), "'"});
      EXPECT_EQ(std::system(command.c_str()), 0) << page;
      EXPECT_EQ(ReadFile(dir / "warnings"), "") << page;
    }
  }
}

}  // namespace
