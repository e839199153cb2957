// The window player's side of the window (WindowHooks): the controls' keys and the mouse,
// queued in the order they came with the program's own keys between them; the overlays
// (data faults, information, notes, help, the time bar) and the title; what the player
// asks of the window (full screen, fill).
#pragma once

#include <deque>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "host/player/controls.h"
#include "host/player/time_bar.h"
#include "host/backend/hooks.h"
#include "pc/machine.h"

namespace host::player {

// What the window delivers, in the order it came: a control, the mouse, or a key for the
// program.
struct Input {
  std::optional<Control> control;
  std::optional<PointerEvent> pointer;
  std::uint8_t key = 0;
};

class PlayerHooks final : public WindowHooks {
 public:
  explicit PlayerHooks(pc::Machine& keyboard) : keyboard_(keyboard) {}

  // The program's keys typed so far join the queue (before a control that follows them).
  void TakeProgramKeys();
  std::optional<Input> NextInput();
  bool HasInput() const { return !inputs_.empty(); }
  // A key or the mouse moved since the last call: the time bar shows.
  bool TakeActivity() { return std::exchange(activity_, false); }

  bool TakeKey(const KeyPress& key) override;
  void TakePointer(const PointerEvent& event) override;
  void PaintOverlay(void* texels, int pitch) override;
  bool HasOverlay() const override;
  std::optional<std::string> TakeTitle() override;
  WindowWishes TakeWishes() override { return std::exchange(wishes, {}); }
  void OnScale(int scale) override { scale_ = scale; }

  // What is on the picture; the player sets these.
  std::vector<std::string> info;
  std::vector<std::string> faults;  // the part's data faults, as shown
  std::string note;
  bool help = false;
  std::optional<TimeBarView> bar;
  std::string title;
  WindowWishes wishes;  // added to by the player, handed to the window by TakeWishes

  int scale() const { return scale_; }

 private:
  pc::Machine& keyboard_;
  std::deque<Input> inputs_;
  bool activity_ = false;
  std::string shown_title_;
  int scale_ = 1;
};

}  // namespace host::player
