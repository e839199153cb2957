// Helpers for tests that run the real programs: subprocesses, temporary folders, frame
// logs and frame PNGs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The exit status of a run that played on without a data file it could not use.
inline constexpr int kBadDataStatus = 4;

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// Runs `exe` with `args` in `workdir`, standard input closed, and waits for it.
RunResult RunProgram(const std::filesystem::path& exe, const std::vector<std::string>& args,
                     const std::filesystem::path& workdir);

// The data files a program reads, in the order it reads them (none for nebula and epilogue).
const std::vector<std::string>& ShowDataFiles(const std::string& program);

// A program or data file of the show folder.
std::filesystem::path ShowPath(const std::string& name);

// A copy of a show program in a folder of its own (the modules linked beside it), without
// the data files the show folder holds beside it (a program looks there after the current folder): for runs that must
// find a data file missing.
std::filesystem::path ProgramAlone(const std::string& name);

// A fresh empty folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct FrameLogRow {
  std::int64_t frame = 0;
  std::int64_t retrace = 0;
  std::int64_t time_us = 0;
  unsigned start = 0;
  std::uint32_t pixels = 0;
  std::uint32_t dac = 0;
};

// Reads a frame log; fails the calling test (ADD_FAILURE) on a malformed file.
std::vector<FrameLogRow> ReadFrameLog(const std::filesystem::path& path);

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;        // colour indexes, row by row
  std::array<std::uint8_t, 768> palette{};  // 8-bit red, green, blue
};

// Reads an 8-bit paletted PNG; fails the calling test on anything else.
IndexedImage ReadIndexedPng(const std::filesystem::path& path);

// CRC-32 as zlib computes it.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

std::string ReadFile(const std::filesystem::path& path);
// What a shell command writes to standard output.
std::string Capture(const std::string& command);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace test_support
