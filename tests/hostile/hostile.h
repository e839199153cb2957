// Shared by the hostile-file tests: the show's own data files as byte strings, edits of
// their 16-bit words, and headless runs of a program in a folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace hostile {

// The bytes of a data file of the show folder; empty (and the test fails) if it is missing.
std::string ShowFile(const std::string& name);

// Little-endian 16-bit word number `index` of a file, read or replaced.
std::int16_t Word(const std::string& bytes, std::size_t index);
std::string WithWord(std::string bytes, std::size_t index, std::int16_t value);
// The file as 16-bit words, as a data file is written.
std::string Words(const std::vector<std::int16_t>& words);

// What a folder of data files holds for one run: file name to content. A name mapped
// to a Special is made in its own way instead: a folder, the file without any read
// permission (which keeps out all but root), or a link to nowhere (which keeps out root too).
enum class Special { Folder, Unreadable, BrokenLink };
struct Files {
  std::map<std::string, std::string> contents;
  std::map<std::string, Special> special;
};

// The show's own data files for a program, as its folder holds them normally.
Files ShowFiles(const std::vector<std::string>& names);

struct Run {
  test_support::RunResult result;
  std::vector<test_support::FrameLogRow> frames;
};

// Runs show/<program> --headless with a frame log, in a fresh folder holding `files`.
Run RunHeadless(const std::string& program, const Files& files);

// Empty when both runs displayed the same frames; else where and how they first differ.
std::string FrameDifference(const std::vector<test_support::FrameLogRow>& a,
                            const std::vector<test_support::FrameLogRow>& b);

// The lines of a program's standard output that are not blank.
std::vector<std::string> NonBlankLines(const std::string& out);

// True when the tests run as root, whom no file permission keeps out.
bool RunningAsRoot();

// One broken file of a show whose data files each hold an object played in turn.
struct BrokenObjectFile {
  const char* name;
  const char* file;  // the file broken; the one before it in the show plays on
  std::function<std::string(const std::string&)> make;  // its bytes as broken
  std::optional<Special> special;                        // or made in its own way instead
};
void PrintTo(const BrokenObjectFile& c, std::ostream* os);

// Runs `program` in a folder of its show files `names` with `broken` in place, and expects
// exit status 0, one line of output naming the broken file ("Cannot open input file."
// where it cannot be opened at all), and on screen, frame for frame, the show with the
// broken file's object replaced by the one before it (`empty_object` for the first file).
void ExpectReportedWhilePreviousObjectPlaysOn(const std::string& program, const std::vector<std::string>& names,
                                              const BrokenObjectFile& broken, const std::string& empty_object);

}  // namespace hostile
