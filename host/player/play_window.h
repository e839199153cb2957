// Plays parts in one window: each part on processes of its own, the controls, overlays,
// the title, captures of what is shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/player/session.h"

namespace host::player {

struct PlayRequest {
  std::vector<PartSpec> parts;
  int start_part = 0;
  pc::Ticks start_at = 0;              // in the start part
  std::optional<pc::Ticks> start_show; // counted from the show's start instead
  std::optional<pc::Ticks> duration;   // of display time from the start
  bool show_title = false;             // "Retrace: facets (2/5)" rather than the program's name
  std::string program_name;            // for messages
};

// Returns the exit status: the last part's, 130 after Ctrl-C, 2 when no window opens.
int PlayInWindow(const PlayRequest& request, const Options& options);

}  // namespace host::player
