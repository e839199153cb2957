// Input: the window's events, taken in bounded batches so that a flood of them (a held
// key, hundreds of full-screen toggles) never keeps the program from its next look at
// Ctrl-C or at the close button.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "host/backend/hooks.h"
#include "host/window/picture.h"
#include "pc/machine.h"

namespace host {

// What a batch of events asks of the window, beyond the keys it delivers.
struct WindowRequests {
  bool redraw = false;          // uncovered, resized, shown again
  bool placed = false;          // shown or moved: the window system has placed it
  int fullscreen_toggles = 0;   // Alt+Enter presses
};

// Where keys go first: a player's controls take theirs (and the text they would type)
// before the program sees them.
struct KeyRoute {
  WindowHooks* hooks = nullptr;
  bool swallow_text = false;  // the text of a key the player took
  bool fullscreen = false;    // the window is (or is going) full screen: Escape leaves it
                              // (without a player; a player's Escape is its own control)
  PictureRect place;          // where the picture lies in the window, for the mouse
  // When each key (by scancode) was last pressed anew: a "repeat" sooner than any key
  // repeat begins is a quick second press (X reports a release and a press within a
  // millisecond or two as a repeat).
  std::array<std::uint32_t, SDL_NUM_SCANCODES> pressed_at{};
};

// A key must be held at least this long before the system repeats it.
inline constexpr std::uint32_t kShortestRepeatDelayMs = 200;

// Takes at most `limit` waiting events: keys go to the machine's keyboard buffer, Ctrl+C
// in the window raises SIGINT as in the terminal (and ends the batch), closing the window
// throws ProgramExit{0}.
WindowRequests TakeWindowEvents(pc::Machine& machine, int limit, KeyRoute* route);

}  // namespace host
