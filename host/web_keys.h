// Key presses from the browser as the DOS keyboard buffer receives them. The page reports
// each key by its DOM `key` value ("a", "Enter", "ArrowUp", ...), which already follows
// the keyboard layout.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace host::web {

// The bytes one key press adds to the buffer: none, one character, or for a key without a
// character (cursor keys, Insert, Delete, Home, End, Page Up and Down) 0 followed by its
// scan code, as getch returns such keys.
struct KeyBytes {
  int count = 0;
  std::array<std::uint8_t, 2> bytes{};
  bool operator==(const KeyBytes&) const = default;
};

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// Printable ASCII (32 ... 126), Enter 13, Escape 27, Backspace 8, and the extended keys
// above. Anything held with Ctrl, Alt or Meta, Tab, the function keys and keys outside
// ASCII give nothing: those stay with the browser (moving the focus, reload, full screen,
// shortcuts).
KeyBytes BrowserKeyBytes(std::string_view key, KeyModifiers modifiers);

}  // namespace host::web
