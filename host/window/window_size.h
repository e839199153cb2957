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

// The window manager's frame round a window, in pixels on each side.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The scale and place at which a window of `scale` at (x, y), with `frame` round it, lies
// on `usable` whole, title bar included: the scale reduced only as far as the frame needs
// (never below 1), the window moved only as far as it must (a window made smaller is
// centred again). Nothing when it already does.
std::optional<WindowSize> FitWithFrame(int scale, int x, int y, FrameExtents frame, const ScreenArea& usable);

}  // namespace host
