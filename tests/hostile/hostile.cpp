/*
 * Builds sets of data files with one of them broken, runs a program headless on them, and checks
 * what it reports and which frames it displays. File contents are edited as byte strings in a
 * Files value, so the show folder itself is only read; RunHeadless writes them to a temporary
 * folder and returns the exit result and frame log as a Run. The closing expectation compares the
 * broken run with a cached reference run, then checks that the intact show differs from that
 * reference.
 */
#include "tests/hostile/hostile.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

namespace hostile {

namespace fs = std::filesystem;

std::string ShowFile(const std::string& name) {
  const fs::path path = test_support::ShowPath(name);
  if (!fs::is_regular_file(path)) {
    // ADD_FAILURE does not stop the test, so the caller carries on with an empty string.
    ADD_FAILURE() << path << " has not been built";
    return {};
  }
  return test_support::ReadFile(path);
}

// The unsigned casts keep a byte of 0x80 or more from sign-extending into the other half. Bytes 18
// FC give 0xFC18, which is -1000. An index past the end throws from at().
std::int16_t Word(const std::string& bytes, std::size_t index) {
  const auto lo = static_cast<unsigned char>(bytes.at(2 * index));
  const auto hi = static_cast<unsigned char>(bytes.at(2 * index + 1));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

// Works on its own copy and cannot lengthen it: the word must already exist, or at() throws.
std::string WithWord(std::string bytes, std::size_t index, std::int16_t value) {
  const auto u = static_cast<std::uint16_t>(value);
  bytes.at(2 * index) = static_cast<char>(u & 0xFF);
  bytes.at(2 * index + 1) = static_cast<char>(u >> 8);
  return bytes;
}

std::string Words(const std::vector<std::int16_t>& words) {
  // Sized in full first, because WithWord only replaces. {1, -2} becomes 01 00 FE FF.
  std::string bytes(2 * words.size(), '\0');
  for (std::size_t i = 0; i < words.size(); ++i) bytes = WithWord(bytes, i, words[i]);
  return bytes;
}

Files ShowFiles(const std::vector<std::string>& names) {
  Files files;
  for (const std::string& name : names) files.contents[name] = ShowFile(name);
  return files;
}

Run RunHeadless(const std::string& program, const Files& files) {
  test_support::TempDir dir;
  for (const auto& [name, bytes] : files.contents) {
    // Special names are left out here, since a regular file already in place would make creating
    // the folder or link fail.
    if (!files.special.contains(name)) test_support::WriteFile(dir / name, bytes);
  }
  for (const auto& [name, kind] : files.special) {
    if (kind == Special::Folder) {
      fs::create_directory(dir / name);
    } else if (kind == Special::BrokenLink) {
      fs::create_symlink(dir / "nowhere", dir / name);
    } else {
      // Written before the permissions go, as afterwards an ordinary user could not open it for
      // writing.
      test_support::WriteFile(dir / name, files.contents.contains(name) ? files.contents.at(name) : "");
      fs::permissions(dir / name, fs::perms::none);
    }
  }
  Run run;
  // A copy with no show data beside it: a file left out is missing, as it would be.
  run.result = test_support::RunProgram(test_support::ProgramAlone(program),
                                        {"--headless", "--frame-log", "frames.tsv"}, dir.path());
  // Without a log the frames stay empty, and two such runs would compare as equal.
  if (fs::exists(dir / "frames.tsv")) run.frames = test_support::ReadFrameLog(dir / "frames.tsv");
  return run;
}

std::string FrameDifference(const std::vector<test_support::FrameLogRow>& a,
                            const std::vector<test_support::FrameLogRow>& b) {
  // Only the common length is compared here, so a differing frame is reported ahead of a differing
  // count.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const test_support::FrameLogRow& x = a[i];
    const test_support::FrameLogRow& y = b[i];
    if (x.frame != y.frame || x.retrace != y.retrace || x.time_us != y.time_us ||
        x.start != y.start || x.pixels != y.pixels || x.dac != y.dac) {
      std::ostringstream s;
      s << "frame " << i << " differs: retrace " << x.retrace << " / " << y.retrace << ", start "
        << x.start << " / " << y.start << ", pixels " << std::hex << x.pixels << " / " << y.pixels
        << ", dac " << x.dac << " / " << y.dac;
      return s.str();
    }
  }
  if (a.size() != b.size()) {
    return std::to_string(a.size()) + " frames against " + std::to_string(b.size());
  }
  return {};
}

std::vector<std::string> NonBlankLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // A line holding only spaces is not empty and is kept.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool RunningAsRoot() { return geteuid() == 0; }

void PrintTo(const BrokenObjectFile& c, std::ostream* os) { *os << c.name; }

namespace {

// The same show with the broken file's object replaced by the one before it (the empty
// object for the first file): that is what must be on screen, frame for frame.
const Run& ShowWithPreviousObjectFor(const std::string& program, const std::vector<std::string>& names,
                                     const std::string& file, const std::string& empty_object) {
  // Kept for the whole test process. The key omits names and empty_object, so these must stay the
  // same for a given program and file. Later insertions leave returned references valid.
  static std::map<std::pair<std::string, std::string>, Run> runs;
  const auto key = std::make_pair(program, file);
  if (!runs.contains(key)) {
    Files files = ShowFiles(names);
    // The file must be listed in names. With names a, b, c and file b, the content of a is stored
    // under b.
    const auto at = std::find(names.begin(), names.end(), file);
    files.contents[file] = at == names.begin() ? empty_object : files.contents[*(at - 1)];
    runs[key] = RunHeadless(program, files);
  }
  return runs[key];
}

}  // namespace

void ExpectReportedWhilePreviousObjectPlaysOn(const std::string& program, const std::vector<std::string>& names,
                                              const BrokenObjectFile& c, const std::string& empty_object) {
  if (c.special == Special::Unreadable && RunningAsRoot()) {
    GTEST_SKIP() << "running as root: no permission keeps a file from being read";
  }
  Files files = ShowFiles(names);
  // Applied before the special kind, so an unreadable file can also carry edited bytes.
  if (c.make) files.contents[c.file] = c.make(files.contents[c.file]);
  if (c.special) files.special[c.file] = *c.special;

  const Run run = RunHeadless(program, files);
  // The program's own line on standard output, and the host's on standard error: the file
  // and the fault, once; the run says it was not whole.
  EXPECT_EQ(run.result.status, test_support::kBadDataStatus);
  const std::vector<std::string> said = NonBlankLines(run.result.err);
  ASSERT_EQ(said.size(), 1u) << run.result.err;
  // Searching backwards from position 0 can match only at the start, making this a prefix test.
  EXPECT_EQ(said[0].rfind(program + ": data file " + c.file + " ", 0), 0u) << said[0];
  const std::vector<std::string> lines = NonBlankLines(run.result.out);
  ASSERT_EQ(lines.size(), 1u) << run.result.out;
  // A folder takes the other branch: its message must contain the file name.
  if (c.special == Special::Unreadable || c.special == Special::BrokenLink) {
    EXPECT_EQ(lines[0], "Cannot open input file.");
  } else {
    EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
  }

  const Run& expected = ShowWithPreviousObjectFor(program, names, c.file, empty_object);
  // The reference run must itself succeed silently before its frames can serve as the expected
  // ones.
  ASSERT_EQ(expected.result.status, 0);
  ASSERT_EQ(expected.result.out, "");
  EXPECT_EQ(FrameDifference(run.frames, expected.frames), "");
  // Else the comparison would prove nothing: the broken file's own object looks different.
  EXPECT_NE(FrameDifference(RunHeadless(program, ShowFiles(names)).frames, expected.frames), "");
}

}  // namespace hostile
