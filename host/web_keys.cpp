/*
 * Turns a DOM key value into keyboard-buffer bytes: a held modifier rejects it, one printable byte
 * passes as itself, longer names are searched in a fixed table.
 */
#include "host/web_keys.h"

namespace host::web {

namespace {

struct NamedKey {
  std::string_view name;
  KeyBytes bytes;
};

// The count of 1 keeps the padding 0 from being read as a second key byte.
constexpr KeyBytes One(std::uint8_t c) { return {1, {c, 0}}; }
constexpr KeyBytes Extended(std::uint8_t scan_code) { return {2, {0, scan_code}}; }

constexpr NamedKey kNamedKeys[] = {
    {"Enter", One(13)},           {"Escape", One(27)},         {"Backspace", One(8)},
    {"Home", Extended(71)},       {"ArrowUp", Extended(72)},   {"PageUp", Extended(73)},
    {"ArrowLeft", Extended(75)},  {"ArrowRight", Extended(77)}, {"End", Extended(79)},
    {"ArrowDown", Extended(80)},  {"PageDown", Extended(81)},  {"Insert", Extended(82)},
    {"Delete", Extended(83)},
};

}  // namespace

KeyBytes BrowserKeyBytes(std::string_view key, KeyModifiers modifiers) {
  if (modifiers.ctrl || modifiers.alt || modifiers.meta) return {};
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    if (c >= 32 && c <= 126) return One(c);
    return {};
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == key) return named.bytes;
  }
  // Tab, F1 and a two-byte "é" match no entry and end here with count 0.
  return {};
}

}  // namespace host::web
