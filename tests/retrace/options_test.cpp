// Every option of the option table, given to every part's program and to retrace, in both
// forms (--name VALUE and --name=VALUE): each is accepted and does what it says.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/options/option_table.h"
#include "parts/show_parts.h"
#include "tests/support/support.h"

namespace {

using test_support::RunProgram;
using test_support::ShowPath;
using test_support::TempDir;

// A value each option is tried with, and the file it should leave (empty: none). An option
// added to the table without a sample here fails the test, so that it is tried too.
struct Sample {
  std::string value = {};
  std::string leaves = {};
};
std::map<std::string, Sample> Samples(const std::filesystem::path& dir) {
  return {
      {"--headless", {}},
      {"--frames", {(dir / "frames").string(), (dir / "frames").string()}},
      {"--frame-log", {(dir / "log.tsv").string(), (dir / "log.tsv").string()}},
      {"--keys", {"0"}},
      {"--record", {(dir / "video.mkv").string(), (dir / "video.mkv").string()}},
      {"--record-scale", {"1"}},
      {"--record-quality", {"lossless"}},
      {"--jobs", {"2"}},
      {"--scale", {"2"}},
      {"--fullscreen", {}},
      {"--start", {"0.5"}},
      {"--duration", {"0.05"}},
      {"--data", {ShowPath("").string()}},
      {"--list", {}},
      {"--help", {}},
      {"--version", {}},
  };
}

class EveryOption : public testing::TestWithParam<std::string> {};

TEST_P(EveryOption, IsAcceptedInBothForms) {
  const std::string program = GetParam();
  const bool player = program == "retrace";
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (!entry.ShownTo(player)) continue;
    for (const bool inline_value : {false, true}) {
      TempDir dir;
      const auto samples = Samples(dir.path());
      const auto sample = samples.find(std::string(entry.name));
      ASSERT_NE(sample, samples.end()) << entry.name << " has no sample value in this test";
      // Headless, short and with its data, unless the option under test is one of those.
      std::vector<std::string> args;
      if (entry.name != "--headless") args.push_back("--headless");
      if (entry.name != "--duration") args.insert(args.end(), {"--duration", "0.05"});
      // The data files from the show folder (a run without them ends with status 4).
      if (entry.name != "--data") args.insert(args.end(), {"--data", ShowPath("").string()});
      if (!entry.takes_value())
        args.emplace_back(entry.name);
      else if (inline_value)
        args.push_back(std::string(entry.name) + "=" + sample->second.value);
      else
        args.insert(args.end(), {std::string(entry.name), sample->second.value});
      const auto run = RunProgram(ShowPath(program), args, dir.path());
      const std::string form = std::string(entry.name) + (inline_value ? "=VALUE" : " VALUE");
      EXPECT_EQ(run.status, 0) << program << " " << form << ": " << run.err;
      if (!sample->second.leaves.empty()) {
        EXPECT_TRUE(std::filesystem::exists(sample->second.leaves)) << program << " " << form << " left nothing";
      }
      if (!entry.takes_value()) break;  // a flag has one form
    }
  }
}

std::vector<std::string> Programs() {
  std::vector<std::string> programs{"retrace"};
  for (const parts::Part& p : parts::kShow) programs.emplace_back(p.name);
  return programs;
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryOption, testing::ValuesIn(Programs()),
                         [](const auto& info) { return info.param; });

TEST(PlayerOnlyOptions, AreRefusedByThePartsPrograms) {
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (entry.user != host::OptionUser::kPlayer) continue;
    const auto run = RunProgram(ShowPath(std::string(parts::kShow[0].name)), {"--headless", std::string(entry.name)},
                                ShowPath("").parent_path());
    EXPECT_EQ(run.status, 2) << entry.name;
    EXPECT_NE(run.err.find("it is retrace's"), std::string::npos) << run.err;
  }
}

}  // namespace
