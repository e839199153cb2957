// What the player's tests share: each part's unbroken headless frame log, made once.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "parts/show_parts.h"
#include "pc/timing.h"
#include "tests/support/support.h"

namespace player_test {

// Every part, in the show's order.
inline const std::vector<std::string> kParts = [] {
  std::vector<std::string> names;
  for (const parts::Part& p : parts::kShow) names.emplace_back(p.name);
  return names;
}();

// The unbroken headless run of a part (no keys), read from its frame log.
const std::vector<test_support::FrameLogRow>& UnbrokenLog(const std::string& part);

// The row of the first frame whose display time is at or after `t`; none past the end.
std::optional<test_support::FrameLogRow> RowFrom(const std::string& part, pc::Ticks t);

}  // namespace player_test
