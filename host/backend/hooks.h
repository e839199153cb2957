// What a player adds to the window: its controls take their keys before the program
// does, and its overlays are drawn on the picture just before it is shown (never on a
// capture).
#pragma once

#include <optional>
#include <string>

#include "host/keys.h"

namespace host {

class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  // A key press; true when the player took it, so that the program never sees it (nor the
  // text it types).
  virtual bool TakeKey(const KeyPress& key) = 0;
  // Draws on the 320 x 240 picture (0x00RRGGBB, `pitch` bytes a row) about to be shown.
  virtual void PaintOverlay(void* texels, int pitch) = 0;
  // Whether PaintOverlay would draw anything: without an overlay only the rows that
  // changed need drawing, not the whole picture.
  virtual bool HasOverlay() const = 0;
  // A new window title, when it changed.
  virtual std::optional<std::string> TakeTitle() = 0;
  // The whole scale at which the picture is shown.
  virtual void OnScale(int scale) = 0;
};

}  // namespace host
