// Text boxes drawn on the picture in the window: white capitals on a darkened band.
#pragma once

#include <string>
#include <vector>

namespace host::player {

enum class Corner { kTopLeft, kBottomLeft, kAboveTimeBar, kCentre };

// Draws `lines` in a box at `corner` of a 320 x 240 picture of 0x00RRGGBB pixels.
void DrawTextBox(void* texels, int pitch, const std::vector<std::string>& lines, Corner corner);

// A message cut into lines of at most `width` characters, at spaces where it can.
std::vector<std::string> WrapText(const std::string& text, std::size_t width);

}  // namespace host::player
