/*
 * Keeps one table of key names and their effects, built on first use, and formats it as aligned
 * help text; the window's help box reads the same table.
 */
#include "host/player/controls.h"

#include <cstdio>

namespace host::player {

const std::vector<ControlKey>& ControlKeys() {
  static const std::vector<ControlKey> keys = {
      {"P, Pause", "pause / resume"},
      {". ,", "one frame forward / back"},
      {"Right, Left", "5 s forward / back"},
      {"Up, Down", "60 s forward / back"},
      {"PageDown, PageUp", "next / previous part"},
      {"Home", "restart the part"},
      {"F12", "screenshot (two PNGs)"},
      {"I", "information: part, time, frame"},
      {"F1", "this help"},
      {"Q, Escape", "quit"},
      {"Alt+Enter", "full screen"},
  };
  return keys;
}

std::string ControlsHelpText() {
  std::string text;
  for (const ControlKey& k : ControlKeys()) {
    char line[128];
    // Keys are padded to 19 columns, so "P, Pause" gets 11 spaces and the descriptions line up.
    std::snprintf(line, sizeof line, "  %-19s%s\n", k.keys, k.what);
    text += line;
  }
  return text;
}

}  // namespace host::player
