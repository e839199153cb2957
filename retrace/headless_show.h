// The whole show headless: every part in a process of its own, all at once, then their
// captures joined: one frame log (counted from the show's start, a last column naming the
// part), one folder of frames numbered across the show, one video with a chapter a part.
#pragma once

#include <optional>
#include <vector>

#include "host/run/options.h"
#include "host/player/session.h"
#include "host/run/time_span.h"

namespace retrace {

struct ShowSpan {
  int part = 0;                       // where the show starts
  pc::Ticks at = 0;                   // in that part
  std::optional<pc::Ticks> show_at;   // counted from the show's start instead
  std::optional<pc::Ticks> duration;  // of display time
};

int PlayShowHeadless(const std::vector<host::player::PartLaunch>& parts, const host::Options& options,
                     const ShowSpan& span);

}  // namespace retrace
