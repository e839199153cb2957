// What a player adds to the window: its controls take their keys and the mouse before the
// program does, and its overlays are drawn on the picture just before it is shown (never
// on a capture).
#pragma once

#include <optional>
#include <string>

#include "host/keys.h"

namespace host {

// The mouse over the window, in the picture's own pixels (0 to 320 across, 0 to 240 down;
// beyond them outside the picture).
struct PointerEvent {
  enum class Kind { kMove, kPress, kRelease };
  Kind kind = Kind::kMove;
  double x = 0;
  double y = 0;
  int clicks = 1;  // kPress: 2 for a double click
};

// What the player asks of the window.
struct WindowWishes {
  int fullscreen_toggles = 0;
  bool toggle_fill = false;  // between the largest whole scale and filling the window
};

class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  // A key press; true when the player took it, so that the program never sees it (nor the
  // text it types).
  virtual bool TakeKey(const KeyPress& key) = 0;
  // A mouse button pressed or let go (the left one), or the mouse moved.
  virtual void TakePointer(const PointerEvent& event) = 0;
  // Draws on the 320 x 240 picture (0x00RRGGBB, `pitch` bytes a row) about to be shown.
  virtual void PaintOverlay(void* texels, int pitch) = 0;
  // Whether PaintOverlay would draw anything: without an overlay only the rows that
  // changed need drawing, not the whole picture.
  virtual bool HasOverlay() const = 0;
  // A new window title, when it changed.
  virtual std::optional<std::string> TakeTitle() = 0;
  // What the player asked of the window since the last call.
  virtual WindowWishes TakeWishes() = 0;
  // The whole scale at which the picture is shown.
  virtual void OnScale(int scale) = 0;
};

}  // namespace host
