// The player's controls read the host's own key codes: the layout's character or the key's
// DOM name, never a backend's codes.
#include <gtest/gtest.h>

#include "host/player/controls.h"

namespace {

using host::KeyPress;
using host::player::Action;
using host::player::ControlForKey;

struct Case {
  KeyPress key;
  std::optional<Action> action;
};

TEST(Controls, MapHostKeysToActions) {
  const Case cases[] = {
      {{'p', "", 0, false}, Action::kPause},
      {{0, "Pause", 0, false}, Action::kPause},
      {{'.', "", 0, false}, Action::kStepForward},
      {{',', "", 0, false}, Action::kStepBack},
      {{0, "ArrowRight", 0, false}, Action::kForward5},
      {{0, "ArrowLeft", 0, false}, Action::kBack5},
      {{0, "ArrowUp", 0, false}, Action::kForward60},
      {{0, "ArrowDown", 0, false}, Action::kBack60},
      {{0, "PageDown", 0, false}, Action::kNextPart},
      {{0, "PageUp", 0, false}, Action::kPreviousPart},
      {{0, "Home", 0, false}, Action::kRestartPart},
      {{0, "F12", 0, false}, Action::kScreenshot},
      {{'i', "", 0, false}, Action::kInfo},
      {{0, "F1", 0, false}, Action::kHelp},
      {{'q', "", 0, false}, Action::kQuit},
      {{0, "Escape", 0, false}, Action::kQuit},
      // Keys for the program, and keys held with Ctrl, Alt or Meta.
      {{' ', "", 0, false}, std::nullopt},
      {{'a', "", 0, false}, std::nullopt},
      {{0, "Enter", 0, false}, std::nullopt},
      {{'q', "", host::kCtrlKey, false}, std::nullopt},
      {{0, "ArrowUp", host::kAltKey, false}, std::nullopt},
      {{'p', "", host::kMetaKey, false}, std::nullopt},
      {{'p', "", host::kShiftKey, false}, Action::kPause},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlForKey(c.key), c.action) << "character " << int(c.key.character) << " name " << c.key.name;
  }
}

}  // namespace
