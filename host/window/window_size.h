// Where the window goes and how large it is: a whole scale of 320 x 240 that fits the
// screen's usable area (the screen without panels and docks), centred in it.
#pragma once

#include <optional>
#include <string>

namespace host {

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WindowSize {
  int scale = 1;
  int x = 0, y = 0;      // the window's top left corner inside `usable`, when known
  bool placed = false;   // false: the usable area is unknown, the window system decides
  std::string note;      // why the requested scale was reduced, or empty
};

// `requested` 0 asks for the largest scale that fits. A requested scale too large for the
// usable area is reduced to the largest that fits (never below 1), with a note saying so.
WindowSize ChooseWindowSize(int requested, std::optional<ScreenArea> usable);

// Where a window placed at (x, y) with a frame `top` pixels tall above it must move so that
// its title bar is inside `usable`; nothing when it already is.
std::optional<int> TitleBarInside(int y, int top, const ScreenArea& usable);

}  // namespace host
