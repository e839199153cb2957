// Key presses as the keyboard buffer receives them.
#include <gtest/gtest.h>

#include "host/keys.h"
#include "host/window/keys.h"

namespace {

using host::KeyBytes;

TEST(KeyDownBytesTest, KeysWithoutTextInput) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode key;
    std::uint16_t modifiers;
    KeyBytes expected;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, {1, {13, 0}}},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, {1, {13, 0}}},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, {1, {27, 0}}},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, {1, {8, 0}}},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, {1, {9, 0}}},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, {1, {1, 0}}},
      {SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, {1, {26, 0}}},
      {SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, {1, {1, 0}}},  // Ctrl+A where the layout puts A
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_RALT, {}},  // AltGr: the layout's character comes as text
      {SDL_SCANCODE_A, SDLK_a, 0, {}},                        // printable: comes as text input
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, {}},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, {}},  // a modifier alone adds nothing
      {SDL_SCANCODE_F1, SDLK_F1, 0, {2, {0, 59}}},
      {SDL_SCANCODE_F10, SDLK_F10, 0, {2, {0, 68}}},
      {SDL_SCANCODE_F11, SDLK_F11, 0, {}},  // not in the buffer of the time
      {SDL_SCANCODE_UP, SDLK_UP, 0, {2, {0, 72}}},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, {2, {0, 75}}},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, {2, {0, 77}}},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, {2, {0, 80}}},
      {SDL_SCANCODE_HOME, SDLK_HOME, 0, {2, {0, 71}}},
      {SDL_SCANCODE_END, SDLK_END, 0, {2, {0, 79}}},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, {2, {0, 73}}},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, {2, {0, 81}}},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, {2, {0, 82}}},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, {2, {0, 83}}},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    EXPECT_EQ(host::KeyDownBytes(c.scancode, c.key, c.modifiers), c.expected);
  }
}

// The shared table names each key once, by both of its names.
TEST(NamedKeysTest, EachNameAndUsageOnce) {
  for (const host::NamedKey& key : host::kNamedKeys) {
    SCOPED_TRACE(std::string(key.dom_name));
    EXPECT_EQ(host::NamedKeyByDomName(key.dom_name)->usage, key.usage);
    EXPECT_EQ(host::NamedKeyByUsage(key.usage)->dom_name, key.dom_name);
    EXPECT_NE(key.bytes.count, 0);
  }
  EXPECT_FALSE(host::NamedKeyByDomName("a"));
  EXPECT_FALSE(host::NamedKeyByUsage(0));
}

TEST(PrintableTextTest, KeepsAsciiOnly) {
  EXPECT_EQ(host::PrintableText("a"), "a");
  EXPECT_EQ(host::PrintableText(" ~Az09"), " ~Az09");
  EXPECT_EQ(host::PrintableText("\xC3\xA9x"), "x");   // a two-byte character dropped whole
  EXPECT_EQ(host::PrintableText("\x7F\x1B"), "");     // control characters never come as text
  EXPECT_EQ(host::PrintableText(""), "");
}

}  // namespace
