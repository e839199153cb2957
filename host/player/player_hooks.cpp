#include "host/player/player_hooks.h"

#include <cstdio>

#include "host/player/overlay.h"

namespace host::player {

void PlayerHooks::TakeProgramKeys() {
  while (keyboard_.KeyWaiting()) inputs_.push_back({std::nullopt, std::nullopt, keyboard_.ReadKey()});
}

std::optional<Input> PlayerHooks::NextInput() {
  if (inputs_.empty()) return std::nullopt;
  Input input = inputs_.front();
  inputs_.pop_front();
  return input;
}

bool PlayerHooks::TakeKey(const KeyPress& key) {
  activity_ = true;
  const auto control = ControlForKey(key);
  if (!control) return false;
  TakeProgramKeys();
  // Holding a seek key seeks on; holding the others does nothing more.
  if (!key.repeat || Repeats(control->action)) inputs_.push_back({control, std::nullopt, 0});
  return true;
}

void PlayerHooks::TakePointer(const PointerEvent& event) {
  activity_ = true;
  TakeProgramKeys();
  // Of moves in a row only the last matters: a drag seeks to where the mouse is now.
  if (event.kind == PointerEvent::Kind::kMove && !inputs_.empty() && inputs_.back().pointer &&
      inputs_.back().pointer->kind == PointerEvent::Kind::kMove) {
    inputs_.back().pointer = event;
    return;
  }
  inputs_.push_back({std::nullopt, event, 0});
}

void PlayerHooks::PaintOverlay(void* texels, int pitch) {
  // A data file the part cannot use is said on the picture for as long as the part plays.
  if (!faults.empty()) DrawTextBox(texels, pitch, faults, info.empty() ? Corner::kTopLeft : Corner::kCentre);
  if (!info.empty()) DrawTextBox(texels, pitch, info, Corner::kTopLeft);
  if (bar) DrawTimeBar(texels, pitch, *bar);
  if (!note.empty()) DrawTextBox(texels, pitch, {note}, bar ? Corner::kAboveTimeBar : Corner::kBottomLeft);
  if (help) {
    std::vector<std::string> lines{"KEYS"};
    for (const ControlKey& k : ControlKeys()) {
      char line[96];
      std::snprintf(line, sizeof line, "%-17.*s%.*s", static_cast<int>(k.keys.size()), k.keys.data(),
                    static_cast<int>(k.what.size()), k.what.data());
      lines.push_back(line);
    }
    for (std::string& line : WrapText(std::string(OtherKeysText()), 48)) lines.push_back(std::move(line));
    DrawTextBox(texels, pitch, lines, Corner::kCentre);
  }
}

bool PlayerHooks::HasOverlay() const { return !faults.empty() || !info.empty() || !note.empty() || help || bar; }

std::optional<std::string> PlayerHooks::TakeTitle() {
  if (title == shown_title_) return std::nullopt;
  shown_title_ = title;
  return title;
}

}  // namespace host::player
