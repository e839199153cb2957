// Key presses as the DOS keyboard buffer receives them. Printable characters come from
// SDL's text input (so the keyboard layout is respected); the keys without a printable
// character come from key-down events.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

namespace host {

// The bytes one key press adds to the buffer: none, one character, or for a key
// without a character (cursor keys, F1 ... F10, Insert, Delete, Home, End, Page Up and
// Down) 0 followed by its scan code, as getch returns such keys.
struct KeyBytes {
  int count = 0;
  std::array<std::uint8_t, 2> bytes{};
  bool operator==(const KeyBytes&) const = default;
};

// Enter (either) 13, Escape 27, Backspace 8, Tab 9, Ctrl with a letter 1 ... 26, and the
// extended keys above. Printable keys and lone modifiers give nothing here.
KeyBytes KeyDownBytes(SDL_Keycode key, std::uint16_t modifiers);

// The printable ASCII characters (32 ... 126) of a UTF-8 text-input event; characters
// outside ASCII have no place in the buffer and are dropped.
std::string PrintableText(const char* utf8);

}  // namespace host
