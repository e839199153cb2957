/*
 * Picks a whole scale and a position for the window from plain numbers, keeping no state. One
 * function works from the usable area alone; the other corrects a given scale and place once the
 * frame's widths count too. Both take their limit from FittingScale.
 */
#include "host/window/window_size.h"

#include <algorithm>

#include "host/window/picture.h"
#include "pc/vga.h"

namespace host {

WindowSize ChooseWindowSize(int requested, std::optional<ScreenArea> usable) {
  WindowSize size;
  if (!usable || usable->width <= 0 || usable->height <= 0) {
    size.scale = std::max(1, requested);
    return size;
  }
  const int fitting = FittingScale(usable->width, usable->height);
  size.scale = requested <= 0 ? fitting : requested;
  // A request of 0 or less has already become `fitting`, so only an explicit scale can earn the
  // note.
  if (size.scale > fitting) {
    size.note = "--scale " + std::to_string(requested) + " (" + std::to_string(requested * pc::kScreenWidth) +
                " x " + std::to_string(requested * pc::kScreenHeight) + ") does not fit the screen's usable area (" +
                std::to_string(usable->width) + " x " + std::to_string(usable->height) + "): using scale " +
                std::to_string(fitting);
    size.scale = fitting;
  }
  const int width = size.scale * pc::kScreenWidth, height = size.scale * pc::kScreenHeight;
  // In 1920 x 1040 scale 4 fits, and 1280 x 960 starts at (320, 40). An area smaller than the
  // window gives 0, not a negative offset.
  size.x = usable->x + std::max(0, (usable->width - width) / 2);
  size.y = usable->y + std::max(0, (usable->height - height) / 2);
  size.placed = true;
  return size;
}

namespace {

// The start, within [low, high), of a span `size` long with `before` and `after` round it,
// moved as little as it must from `at`.
int Inside(int at, int size, int before, int after, int low, int high) {
  at = std::min(at, high - after - size);
  // The low edge is applied last, so it wins when the span does not fit: the left or top frame
  // stays visible.
  return std::max(at, low + before);
}

}  // namespace

std::optional<WindowSize> FitWithFrame(int scale, int x, int y, FrameExtents frame, const ScreenArea& usable) {
  WindowSize fitted;
  const int room_w = usable.width - frame.left - frame.right, room_h = usable.height - frame.top - frame.bottom;
  fitted.scale = std::max(1, std::min(scale, room_w > 0 && room_h > 0 ? FittingScale(room_w, room_h) : 1));
  const int width = fitted.scale * pc::kScreenWidth, height = fitted.scale * pc::kScreenHeight;
  if (fitted.scale != scale) {
    // A smaller window is centred again, frame and all.
    x = usable.x + frame.left + std::max(0, (room_w - width) / 2);
    y = usable.y + frame.top + std::max(0, (room_h - height) / 2);
  }
  fitted.x = Inside(x, width, frame.left, frame.right, usable.x, usable.x + usable.width);
  fitted.y = Inside(y, height, frame.top, frame.bottom, usable.y, usable.y + usable.height);
  fitted.placed = true;
  // Re-centring changes x and y themselves, but then the scales differ, so a reduced window is
  // still reported.
  if (fitted.scale == scale && fitted.x == x && fitted.y == y) return std::nullopt;
  return fitted;
}

}  // namespace host
