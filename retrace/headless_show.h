// The whole show headless, recorded on every core: the show is cut into segments of a few
// seconds (retrace/show_plan.h), each played by a process of its own, as many at once as
// the cores and the memory allow; their captures are then joined: one frame log (counted
// from the show's start, a last column naming the part), one folder of frames numbered
// across the show, one video with a chapter a part, copied without re-encoding. It ends
// as every run ends (host::RunWithCaptures): a stop signal finishes every capture with
// the show up to where it was stopped.
#pragma once

#include <vector>

#include "host/player/session.h"
#include "host/options/options.h"
#include "retrace/show_plan.h"

namespace retrace {

int PlayShowHeadless(const std::vector<host::player::PartLaunch>& parts, const host::Options& options,
                     const ShowSpan& span);

}  // namespace retrace
