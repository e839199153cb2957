// Every program, run headless twice in two folders, shows the same frames at the same
// retraces and writes the same output: nothing depends on the host's time, the folder or
// the run.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace {

// The name picks the executable under test and also becomes the suffix of the test's name, while
// data_files are copied beside the run before it starts.
struct Program {
  std::string name;
  std::vector<std::string> data_files;
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

struct ShowRun {
  test_support::RunResult result;
  std::string frame_log;  // the whole file, byte for byte
};

// Each call makes a folder of its own, so the second run cannot pick up anything the first one
// left behind.
ShowRun RunHeadless(const Program& program) {
  test_support::TempDir dir;
  for (const std::string& file : program.data_files) {
    const std::filesystem::path from = test_support::ShowPath(file);
    // ADD_FAILURE records the missing file without returning, which a fatal assertion could not do
    // in a function that returns a value.
    if (!std::filesystem::is_regular_file(from)) ADD_FAILURE() << from << " has not been built";
    else std::filesystem::copy_file(from, dir / file);
  }
  ShowRun run;
  run.result = test_support::RunProgram(test_support::ShowPath(program.name),
                                        {"--headless", "--frame-log", "frames.tsv"}, dir.path());
  // The log must be read here, since the folder goes away with dir on return.
  run.frame_log = test_support::ReadFile(dir / "frames.tsv");
  return run;
}

class Determinism : public ::testing::TestWithParam<Program> {};

TEST_P(Determinism, TwoHeadlessRunsAreIdentical) {
  const ShowRun first = RunHeadless(GetParam());
  const ShowRun second = RunHeadless(GetParam());
  EXPECT_EQ(first.result.status, 0);
  EXPECT_EQ(first.result.err, "");
  // Guards against two logs that match only because both are empty or cut short.
  EXPECT_GT(std::count(first.frame_log.begin(), first.frame_log.end(), '\n'), 100) << "a whole show";
  EXPECT_EQ(first.result.status, second.result.status);
  EXPECT_EQ(first.result.out, second.result.out);
  EXPECT_EQ(first.result.err, second.result.err);
  // A plain comparison keeps a mismatch from printing both logs in full.
  EXPECT_TRUE(first.frame_log == second.frame_log) << "the frame logs differ";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Determinism,
    ::testing::Values(Program{"curtain", test_support::ShowDataFiles("curtain")},
                      Program{"facets", test_support::ShowDataFiles("facets")},
                      Program{"marbles", test_support::ShowDataFiles("marbles")}, Program{"nebula", {}},
                      Program{"epilogue", {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
