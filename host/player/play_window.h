// Plays parts in one window: each part on processes of its own, the controls, overlays,
// the title, captures of what is shown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/options/options.h"
#include "host/player/show_log.h"
#include "host/player/session.h"

namespace host::player {

struct PlayRequest {
  std::vector<PartLaunch> parts;
  int start_part = 0;
  pc::Ticks start_at = 0;              // in the start part
  std::optional<pc::Ticks> start_show; // counted from the show's start instead
  std::optional<pc::Ticks> duration;   // of display time from the start
  bool show_title = false;             // "Retrace: facets (2/5)" rather than the program's name
  std::string program_name;            // for messages
};

// Returns the exit status: the last part's, 2 when no window opens. A stop signal ends it
// with pc::ProgramExit. `captures` get every frame shown, in the order shown; a whole
// show's log (`show_log`, one of them, may be null) learns each frame's part first.
int PlayInWindow(const PlayRequest& request, const Options& options, std::vector<std::unique_ptr<Capture>>& captures,
                 ShowLogSink* show_log);

}  // namespace host::player
