#include "host/player/controls.h"

#include <cstdio>

namespace host::player {

const std::vector<ControlKey>& ControlKeys() {
  static const std::vector<ControlKey> keys = {
      {"P, Pause", "pause / resume"},
      {". ,", "one frame forward / back"},
      {"Right, Left", "5 s forward / back"},
      {"Up, Down", "60 s forward / back"},
      {"PageDown, PageUp", "next / previous part", true},
      {"Home", "restart the part"},
      {"F12", "screenshot (two PNGs)"},
      {"I", "information: part, time, frame"},
      {"F1", "the keys, on the picture"},
      {"Q, Escape", "quit"},
      {"Alt+Enter", "full screen"},
  };
  return keys;
}

std::optional<Action> ControlForKey(const KeyPress& key) {
  if (key.modifiers & (kCtrlKey | kAltKey | kMetaKey)) return std::nullopt;
  switch (key.character) {
    case 'p': return Action::kPause;
    case '.': return Action::kStepForward;
    case ',': return Action::kStepBack;
    case 'i': return Action::kInfo;
    case 'q': return Action::kQuit;
    case 0: break;
    default: return std::nullopt;
  }
  struct Named {
    std::string_view name;
    Action action;
  };
  static constexpr Named kNamed[] = {
      {"Pause", Action::kPause},          {"ArrowRight", Action::kForward5},   {"ArrowLeft", Action::kBack5},
      {"ArrowUp", Action::kForward60},    {"ArrowDown", Action::kBack60},      {"PageDown", Action::kNextPart},
      {"PageUp", Action::kPreviousPart},  {"Home", Action::kRestartPart},      {"F12", Action::kScreenshot},
      {"F1", Action::kHelp},              {"Escape", Action::kQuit},
  };
  for (const Named& n : kNamed)
    if (n.name == key.name) return n.action;
  return std::nullopt;
}

std::string ControlsHelpText(bool show) {
  std::string text;
  for (const ControlKey& k : ControlKeys()) {
    if (k.show_only && !show) continue;
    char line[128];
    std::snprintf(line, sizeof line, "  %-19s%s\n", k.keys, k.what);
    text += line;
  }
  return text;
}

}  // namespace host::player
