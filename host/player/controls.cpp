/*
 * Turns a key press into a control in two lookups: the key's written form finds a binding in
 * keys::kBindings, and the binding's control name finds an Action in kActions. A compile-time
 * check ties the two tables together, so a binding whose control has no action does not build. The
 * help text comes from keys::kHelp, a separate table that nothing here compares with the bindings.
 */
#include "host/player/controls.h"

#include <cstdio>

#include "player/key_table.h"

namespace host::player {

namespace {

struct Named {
  std::string_view name;  // as keys.json names the control
  Action action;
};
// A new control needs its row here as well as its Action, spelled exactly as the bindings spell
// it.
constexpr Named kActions[] = {
    {"pause", Action::kPause},           {"step_forward", Action::kStepForward},
    {"step_back", Action::kStepBack},    {"back_5", Action::kBack5},
    {"forward_5", Action::kForward5},    {"back_10", Action::kBack10},
    {"forward_10", Action::kForward10},  {"back_60", Action::kBack60},
    {"forward_60", Action::kForward60},  {"jump", Action::kJump},
    {"end", Action::kEnd},               {"previous_part", Action::kPreviousPart},
    {"next_part", Action::kNextPart},    {"restart_part", Action::kRestartPart},
    {"slower", Action::kSlower},         {"faster", Action::kFaster},
    {"fill", Action::kFill},             {"fullscreen", Action::kFullscreen},
    {"screenshot", Action::kScreenshot}, {"info", Action::kInfo},
    {"help", Action::kHelp},             {"escape", Action::kEscape},
    {"quit", Action::kQuit},
};

// constexpr so that the static_assert below can call it during compilation.
constexpr std::optional<Action> ActionNamed(std::string_view name) {
  for (const Named& n : kActions)
    if (n.name == name) return n.action;
  return std::nullopt;
}

// Every control the table gives the window is one the player has.
static_assert([] {
  for (const keys::Binding& b : keys::kBindings)
    if (!ActionNamed(b.control)) return false;
  return true;
}());

// The first binding with exactly this key wins; a modifier is part of the key's text, as in "Alt+"
// before the name.
std::optional<Control> Lookup(std::string_view key) {
  for (const keys::Binding& b : keys::kBindings) {
    if (b.key != key) continue;
    // The static_assert has checked each binding's name, so the optional holds a value here.
    Control control{*ActionNamed(b.control)};
    // The digit key is the tenth itself: "7" gives 7. A jump key with a longer name leaves tenth
    // at 0.
    if (control.action == Action::kJump && key.size() == 1) control.tenth = key[0] - '0';
    return control;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Control> ControlForKey(const KeyPress& key) {
  if (key.modifiers & (kCtrlKey | kMetaKey)) return std::nullopt;
  // The key as keys.json writes it: its character (letters in lower case) or its name.
  std::string name;
  if (key.character != 0) {
    name.assign(1, key.character >= 'A' && key.character <= 'Z' ? static_cast<char>(key.character - 'A' + 'a')
                                                                 : key.character);
  } else {
    name = key.name;
  }
  if (name.empty()) return std::nullopt;
  // Alt is tested first and has no fallback: an Alt combination without its own binding is no
  // control, and Shift held with it is ignored.
  if (key.modifiers & kAltKey) return Lookup("Alt+" + name);
  // Shift does fall back: 'K' with Shift tries "Shift+k", then plain "k".
  if (key.modifiers & kShiftKey)
    if (const auto shifted = Lookup("Shift+" + name)) return shifted;
  return Lookup(name);
}

// The 60-second seeks are not in the list, so they act once per press like the rest.
bool Repeats(Action action) {
  switch (action) {
    case Action::kStepForward:
    case Action::kStepBack:
    case Action::kBack5:
    case Action::kForward5:
    case Action::kBack10:
    case Action::kForward10: return true;
    default: return false;
  }
}

const std::vector<ControlKey>& ControlKeys() {
  static const std::vector<ControlKey> lines = [] {
    std::vector<ControlKey> out;
    for (const keys::HelpLine& line : keys::kHelp) out.push_back({line.keys, line.what, line.show_only});
    return out;
  }();
  return lines;
}

std::string_view OtherKeysText() { return keys::kOtherKeys; }

std::string ControlsHelpText(bool show) {
  std::string text;
  for (const ControlKey& k : ControlKeys()) {
    if (k.show_only && !show) continue;
    char line[160];
    // The precisions bound the text because a string_view need not end in a null. Keys are padded
    // to 19 characters so the descriptions line up.
    std::snprintf(line, sizeof line, "  %-19.*s%.*s\n", static_cast<int>(k.keys.size()), k.keys.data(),
                  static_cast<int>(k.what.size()), k.what.data());
    text += line;
  }
  text += "  " + std::string(OtherKeysText()) + "\n";
  return text;
}

}  // namespace host::player
