/*
 * Runs a part's program headless when its log is first asked for, then answers from a static map
 * of parsed logs. Lookups by time scan that log from the front.
 */
#include "tests/player/player_fixture.h"

#include <gtest/gtest.h>

namespace player_test {

const std::vector<test_support::FrameLogRow>& UnbrokenLog(const std::string& part) {
  static std::map<std::string, std::vector<test_support::FrameLogRow>> logs;
  auto it = logs.find(part);
  if (it != logs.end()) return it->second;
  test_support::TempDir dir;
  const auto log = dir / "unbroken.log";
  const auto show = test_support::ShowPath(part).parent_path();
  const auto run = test_support::RunProgram(test_support::ShowPath(part), {"--headless", "--frame-log", log.string()}, show);
  EXPECT_EQ(run.status, 0) << run.err;
  // Map elements stay put, so references returned earlier survive adding another part.
  return logs[part] = test_support::ReadFrameLog(log);
}

std::optional<test_support::FrameLogRow> RowFrom(const std::string& part, pc::Ticks t) {
  for (const auto& row : UnbrokenLog(part))
    if (pc::RetraceStart(row.retrace) >= t) return row;
  return std::nullopt;
}

}  // namespace player_test
