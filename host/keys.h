// The keys without a printable character, as the DOS keyboard buffer receives them: one
// table for every backend. Each key is named by its DOM `key` value (which the browser
// reports) and by its USB keyboard usage (the physical key, which is also SDL's scancode).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// The bytes one key press adds to the buffer: none, one character, or for a key without a
// character 0 followed by its scan code, as getch returns such keys.
struct KeyBytes {
  int count = 0;
  std::array<std::uint8_t, 2> bytes{};
  bool operator==(const KeyBytes&) const = default;
};

constexpr KeyBytes CharacterKey(std::uint8_t c) { return {1, {c, 0}}; }
constexpr KeyBytes ExtendedKey(std::uint8_t scan_code) { return {2, {0, scan_code}}; }

struct NamedKey {
  std::string_view dom_name;
  std::uint8_t usage;           // USB HID keyboard page
  std::uint8_t keypad_usage;    // the same key on the keypad, or 0
  KeyBytes bytes;
  bool browser_keeps;           // a page leaves it to the browser (focus, help, reload ...)
};

inline constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x28, 0x58, CharacterKey(13), false},
    {"Escape", 0x29, 0, CharacterKey(27), false},
    {"Backspace", 0x2A, 0, CharacterKey(8), false},
    {"Tab", 0x2B, 0, CharacterKey(9), true},
    {"F1", 0x3A, 0, ExtendedKey(59), true},
    {"F2", 0x3B, 0, ExtendedKey(60), true},
    {"F3", 0x3C, 0, ExtendedKey(61), true},
    {"F4", 0x3D, 0, ExtendedKey(62), true},
    {"F5", 0x3E, 0, ExtendedKey(63), true},
    {"F6", 0x3F, 0, ExtendedKey(64), true},
    {"F7", 0x40, 0, ExtendedKey(65), true},
    {"F8", 0x41, 0, ExtendedKey(66), true},
    {"F9", 0x42, 0, ExtendedKey(67), true},
    {"F10", 0x43, 0, ExtendedKey(68), true},
    {"Insert", 0x49, 0, ExtendedKey(82), false},
    {"Home", 0x4A, 0, ExtendedKey(71), false},
    {"PageUp", 0x4B, 0, ExtendedKey(73), false},
    {"Delete", 0x4C, 0, ExtendedKey(83), false},
    {"End", 0x4D, 0, ExtendedKey(79), false},
    {"PageDown", 0x4E, 0, ExtendedKey(81), false},
    {"ArrowRight", 0x4F, 0, ExtendedKey(77), false},
    {"ArrowLeft", 0x50, 0, ExtendedKey(75), false},
    {"ArrowDown", 0x51, 0, ExtendedKey(80), false},
    {"ArrowUp", 0x52, 0, ExtendedKey(72), false},
};

// A key press as the player's controls read it, whatever backend saw it: the character
// the key types on the user's layout (lower case, printable ASCII), or for a key without
// one its DOM `key` name ("ArrowUp", "Escape", "F12", "Pause"); with the modifiers held.
enum KeyModifier : unsigned { kShiftKey = 1, kCtrlKey = 2, kAltKey = 4, kMetaKey = 8 };

struct KeyPress {
  char character = 0;     // 0 for a key without a printable character
  std::string_view name;  // the key's DOM name when it has no character; "" otherwise
  unsigned modifiers = 0; // KeyModifier bits
  bool repeat = false;    // held down, repeating
};

// The named key at a USB keyboard usage, or nothing.
constexpr std::optional<NamedKey> NamedKeyByUsage(unsigned usage) {
  if (usage == 0) return std::nullopt;
  for (const NamedKey& key : kNamedKeys) {
    if (key.usage == usage || key.keypad_usage == usage) return key;
  }
  return std::nullopt;
}

// The named key with a DOM `key` value, or nothing.
constexpr std::optional<NamedKey> NamedKeyByDomName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.dom_name == name) return key;
  }
  return std::nullopt;
}

}  // namespace host
