// The player's controls: what each key does, from the one key table (keys.json, which the
// page reads too). The show never needs these keys; every other key goes to the program
// (Enter ends the credits).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"

namespace host::player {

enum class Action {
  kPause,         // pause and resume
  kStepForward,   // one frame on (pauses)
  kStepBack,      // one frame back (pauses)
  kBack5,
  kForward5,
  kBack10,
  kForward10,
  kBack60,
  kForward60,
  kJump,          // to a tenth of the show (Control::tenth)
  kEnd,           // the show's last moment
  kPreviousPart,
  kNextPart,
  kRestartPart,
  kSlower,
  kFaster,
  kFill,          // fill the window / whole scales
  kFullscreen,
  kScreenshot,
  kInfo,
  kHelp,
  kEscape,        // closes an overlay, else leaves full screen, else quits
  kQuit,
};

// A control as a key asks for it.
struct Control {
  Action action;
  int tenth = 0;  // kJump: 0 to 9
  bool operator==(const Control&) const = default;
};

// The control of a key press in the window; none for a key that goes to the program. Keys
// held with Ctrl or Meta are never controls (Ctrl+C keeps its meaning), nor with Alt but
// those the table names so (Alt+Enter).
std::optional<Control> ControlForKey(const KeyPress& key);

// Whether holding the key down goes on acting (steps and seeks), rather than acting once.
bool Repeats(Action action);

struct ControlKey {
  std::string_view keys;  // as the help shows them
  std::string_view what;
  bool show_only = false;  // does something only in a show of several parts (retrace)
};
// Every control, in the order the help lists them.
const std::vector<ControlKey>& ControlKeys();
// What the help says of the other keys.
std::string_view OtherKeysText();

// The help as lines of text ("  Space K P, click   pause / resume"), for --help: a
// program's window, or the player's (`show`: with the keys that move between parts).
std::string ControlsHelpText(bool show);

}  // namespace host::player

namespace host {
using player::ControlsHelpText;
}
