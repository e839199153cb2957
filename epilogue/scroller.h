// The credits scroller: one pixel row of the text a step, written twice into a band of
// 482 video lines, and the display start moved down through the band, so the text rises
// by hardware scrolling and nothing on screen is ever copied.
#pragma once

#include <cstdint>

namespace epilogue {

inline constexpr int kRowPixels = 320;

struct VS_TYPE {
  std::int16_t sx;        // composing: next write position in pixels; then the row's screen x
  std::int16_t tx;        // character within the current text line
  std::int16_t ty;        // current text line
  std::int16_t fx;        // column within the current glyph
  std::int16_t fy;        // glyph row being shown, the same for the whole line
  std::int16_t fw;        // width of the selected glyph: its row length and advance
  std::int16_t scanline;  // display start line, 1 to 241
  std::int16_t pw;        // pixel width of the composed row
  const signed char* bitmap;  // the selected glyph
};

extern VS_TYPE VS;
extern signed char pixels[kRowPixels];  // the composed row; entry i lies at screen x sx + i

// Back to the top of the text, window at line 1. The glyph selection is kept.
void VS_Init();
// One scroll step: composes glyph row fy of line ty and writes it just above and just
// below the window. After the last row of the text it runs CleanUp.
int VS_Update();
// Scrolls the last rows off the screen, returns to text mode and ends the program.
[[noreturn]] void CleanUp();

int main();

}  // namespace epilogue
