// The player's controls read the host's own key codes (the layout's character or the key's
// DOM name, never a backend's codes) through the one key table, keys.json.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/player/controls.h"

namespace {

using host::KeyPress;
using host::player::Action;
using host::player::Control;
using host::player::ControlForKey;

struct Case {
  KeyPress key;
  std::optional<Control> control;
};

TEST(Controls, MapHostKeysToActions) {
  const Case cases[] = {
      {{' ', "", 0, false}, Control{Action::kPause}},
      {{'k', "", 0, false}, Control{Action::kPause}},
      {{'p', "", 0, false}, Control{Action::kPause}},
      {{0, "Pause", 0, false}, Control{Action::kPause}},
      {{'.', "", 0, false}, Control{Action::kStepForward}},
      {{',', "", 0, false}, Control{Action::kStepBack}},
      {{0, "ArrowRight", 0, false}, Control{Action::kForward5}},
      {{0, "ArrowLeft", 0, false}, Control{Action::kBack5}},
      {{'j', "", 0, false}, Control{Action::kBack10}},
      {{'l', "", 0, false}, Control{Action::kForward10}},
      {{0, "ArrowUp", 0, false}, Control{Action::kForward60}},
      {{0, "ArrowDown", 0, false}, Control{Action::kBack60}},
      {{'0', "", 0, false}, Control{Action::kJump, 0}},
      {{'7', "", 0, false}, Control{Action::kJump, 7}},
      {{0, "End", 0, false}, Control{Action::kEnd}},
      {{0, "PageDown", 0, false}, Control{Action::kNextPart}},
      {{0, "PageUp", 0, false}, Control{Action::kPreviousPart}},
      {{0, "Home", 0, false}, Control{Action::kRestartPart}},
      {{'[', "", 0, false}, Control{Action::kSlower}},
      {{']', "", 0, false}, Control{Action::kFaster}},
      {{'z', "", 0, false}, Control{Action::kFill}},
      {{'f', "", 0, false}, Control{Action::kFullscreen}},
      {{0, "F11", 0, false}, Control{Action::kFullscreen}},
      {{0, "Enter", host::kAltKey, false}, Control{Action::kFullscreen}},
      {{0, "F12", 0, false}, Control{Action::kScreenshot}},
      {{'i', "", 0, false}, Control{Action::kInfo}},
      {{0, "F1", 0, false}, Control{Action::kHelp}},
      {{'q', "", 0, false}, Control{Action::kQuit}},
      {{0, "Escape", 0, false}, Control{Action::kEscape}},
      // A letter with Shift is the letter, unless the table says otherwise.
      {{'p', "", host::kShiftKey, false}, Control{Action::kPause}},
      {{'K', "", 0, false}, Control{Action::kPause}},
      // Keys for the program (Enter ends the credits), keys only the page has, and keys
      // held with Ctrl, Alt or Meta.
      {{0, "Enter", 0, false}, std::nullopt},
      {{'a', "", 0, false}, std::nullopt},
      {{'s', "", 0, false}, std::nullopt},
      {{'?', "", 0, false}, std::nullopt},
      {{'q', "", host::kCtrlKey, false}, std::nullopt},
      {{0, "ArrowUp", host::kAltKey, false}, std::nullopt},
      {{'p', "", host::kMetaKey, false}, std::nullopt},
      {{' ', "", host::kCtrlKey, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlForKey(c.key), c.control) << "character " << int(c.key.character) << " name " << c.key.name;
  }
}

// The page reads keys.json as it is in the tree; the window's table is written from it.
// Every control there that the window has is in the help, and the help ends on the other keys.
TEST(Controls, TheHelpComesFromTheKeyTable) {
  std::ifstream in(std::string(RETRACE_SOURCE_DIR) + "/keys.json");
  std::stringstream json;
  json << in.rdbuf();
  for (const auto& key : host::player::ControlKeys()) {
    EXPECT_NE(json.str().find("\"label\": \"" + std::string(key.keys) + "\""), std::string::npos) << key.keys;
    EXPECT_NE(json.str().find("\"what\": \"" + std::string(key.what) + "\""), std::string::npos) << key.what;
  }
  const std::string help = host::ControlsHelpText(true);
  EXPECT_EQ(host::ControlsHelpText(false).find("PgUp PgDn"), std::string::npos) << "a program alone has no parts";
  EXPECT_NE(help.find("every other key goes to the program (Enter ends the credits)"), std::string::npos) << help;
  EXPECT_NE(help.find("Space K P, click"), std::string::npos) << help;
}

}  // namespace
