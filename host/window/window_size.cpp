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
  if (size.scale > fitting) {
    size.note = "--scale " + std::to_string(requested) + " (" + std::to_string(requested * pc::kScreenWidth) +
                " x " + std::to_string(requested * pc::kScreenHeight) + ") does not fit the screen's usable area (" +
                std::to_string(usable->width) + " x " + std::to_string(usable->height) + "): using scale " +
                std::to_string(fitting);
    size.scale = fitting;
  }
  const int width = size.scale * pc::kScreenWidth, height = size.scale * pc::kScreenHeight;
  size.x = usable->x + std::max(0, (usable->width - width) / 2);
  size.y = usable->y + std::max(0, (usable->height - height) / 2);
  size.placed = true;
  return size;
}

std::optional<int> TitleBarInside(int y, int top, const ScreenArea& usable) {
  if (top <= 0 || y - top >= usable.y) return std::nullopt;
  return usable.y + top;
}

}  // namespace host
