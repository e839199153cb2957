// Key presses as the keyboard buffer receives them.
#include <gtest/gtest.h>

#include "host/sdl_keys.h"

namespace {

using host::KeyBytes;

TEST(KeyDownBytesTest, KeysWithoutTextInput) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t modifiers;
    KeyBytes expected;
  };
  const Case cases[] = {
      {SDLK_RETURN, 0, {1, {13, 0}}},
      {SDLK_KP_ENTER, 0, {1, {13, 0}}},
      {SDLK_ESCAPE, 0, {1, {27, 0}}},
      {SDLK_BACKSPACE, 0, {1, {8, 0}}},
      {SDLK_TAB, KMOD_LSHIFT, {1, {9, 0}}},
      {SDLK_a, KMOD_LCTRL, {1, {1, 0}}},
      {SDLK_z, KMOD_RCTRL, {1, {26, 0}}},
      {SDLK_a, KMOD_LCTRL | KMOD_RALT, {}},  // AltGr: the layout's character comes as text
      {SDLK_a, 0, {}},                        // printable: comes as text input
      {SDLK_SPACE, 0, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},         // a modifier alone adds nothing
      {SDLK_F1, 0, {2, {0, 59}}},
      {SDLK_F10, 0, {2, {0, 68}}},
      {SDLK_F11, 0, {}},                      // not in the buffer of the time
      {SDLK_UP, 0, {2, {0, 72}}},
      {SDLK_LEFT, 0, {2, {0, 75}}},
      {SDLK_RIGHT, 0, {2, {0, 77}}},
      {SDLK_DOWN, 0, {2, {0, 80}}},
      {SDLK_HOME, 0, {2, {0, 71}}},
      {SDLK_END, 0, {2, {0, 79}}},
      {SDLK_PAGEUP, 0, {2, {0, 73}}},
      {SDLK_PAGEDOWN, 0, {2, {0, 81}}},
      {SDLK_INSERT, 0, {2, {0, 82}}},
      {SDLK_DELETE, 0, {2, {0, 83}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    EXPECT_EQ(host::KeyDownBytes(c.key, c.modifiers), c.expected);
  }
}

TEST(PrintableTextTest, KeepsAsciiOnly) {
  EXPECT_EQ(host::PrintableText("a"), "a");
  EXPECT_EQ(host::PrintableText(" ~Az09"), " ~Az09");
  EXPECT_EQ(host::PrintableText("\xC3\xA9x"), "x");   // a two-byte character dropped whole
  EXPECT_EQ(host::PrintableText("\x7F\x1B"), "");     // control characters never come as text
  EXPECT_EQ(host::PrintableText(""), "");
}

}  // namespace
