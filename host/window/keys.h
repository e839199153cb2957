// Key presses as the DOS keyboard buffer receives them. Printable characters come from
// SDL's text input (so the keyboard layout is respected); the keys without a printable
// character come from key-down events, through the shared table of host/keys.h.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "host/keys.h"

namespace host {

// Ctrl with a letter 1 ... 26 (the letter as the layout has it), and the named keys of
// the shared table by the physical key pressed. Printable keys and lone modifiers give
// nothing here.
KeyBytes KeyDownBytes(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers);

// The key press as the host's controls read it (host/keys.h): the layout's character for
// printable keys, the DOM name of the others.
KeyPress ControlKeyPress(const SDL_Keysym& keysym, bool repeat);

// The printable ASCII characters (32 ... 126) of a UTF-8 text-input event; characters
// outside ASCII have no place in the buffer and are dropped.
std::string PrintableText(const char* utf8);

}  // namespace host
