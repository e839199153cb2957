// What the player's window tests share: a private X server, the player or a program
// started on it, and the whole show's frame log read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/window/x_harness.h"
#include "tests/window/x_server_test.h"

namespace player_test {

template <typename Suite>
class PlayerWindowTest : public window_harness::XServerTest<Suite> {
 protected:
  std::unique_ptr<window_harness::Child> Launch(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    return std::make_unique<window_harness::Child>(exe, args, this->DisplayEnvironment(), work_ / "stderr.txt");
  }
  std::string Stderr() const { return test_support::ReadFile(work_ / "stderr.txt"); }

  test_support::TempDir work_;
};

// One line of a show's frame log: the program's columns counted from the show's start,
// and the part.
struct ShowLine {
  test_support::FrameLogRow row;
  std::int64_t time_us = 0;
  std::string part;
};

// A line of a show's log; false when it is not one.
inline bool ParseShowLine(const std::string& line, ShowLine* l) {
  std::istringstream fields(line);
  fields >> l->row.frame >> l->row.retrace >> l->time_us >> l->row.start >> std::hex >> l->row.pixels >> l->row.dac >>
      l->part;
  return static_cast<bool>(fields);
}

inline std::vector<ShowLine> ReadShowLog(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "frame\tretrace\ttime_us\tstart\tpixels\tdac\tpart");
  std::vector<ShowLine> lines;
  while (std::getline(in, line)) {
    ShowLine l;
    EXPECT_TRUE(ParseShowLine(line, &l)) << "malformed: " << line;
    lines.push_back(l);
  }
  return lines;
}

}  // namespace player_test
