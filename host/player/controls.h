// The player's controls: what each key does. The show never needs these keys; every
// other key goes to the program (a key ends the credits).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/keys.h"

namespace host::player {

enum class Action {
  kPause,         // pause and resume
  kStepForward,   // one frame on (pauses)
  kStepBack,      // one frame back (pauses)
  kBack5,
  kForward5,
  kBack60,
  kForward60,
  kPreviousPart,
  kNextPart,
  kRestartPart,
  kScreenshot,
  kInfo,
  kHelp,
  kQuit,
};

struct ControlKey {
  const char* keys;  // as the help shows them
  const char* what;
  bool show_only = false;  // does something only in a show of several parts (retrace)
};
// Every control, in the order the help lists them.
const std::vector<ControlKey>& ControlKeys();

// The control of a key press in the window; none for a key that goes to the program. Keys
// held with Ctrl, Alt or Meta are never controls (Ctrl+C and Alt+Enter keep their meaning).
std::optional<Action> ControlForKey(const KeyPress& key);

// The help as lines of text ("  P, Pause     pause / resume"), for --help: a program's
// window, or the player's (`show`: with the keys that move between parts).
std::string ControlsHelpText(bool show);

}  // namespace host::player

namespace host {
using player::ControlsHelpText;
}
