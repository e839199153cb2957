// Glyphs are drawn in the source as 16 text rows of '#' (ink) and '.' (background);
// DrawGlyph turns the drawing into palette indexes while compiling, so a mistake in a
// drawing (a row of the wrong length, a stray character) stops the build.
#pragma once

#include "epilogue/font.h"

namespace epilogue {

// First palette entry of the font's top-to-bottom gradient; row r of every glyph is drawn
// in colour kGlyphInk + r.
inline constexpr int kGlyphInk = 32;

template <int W>
consteval Glyph<W> DrawGlyph(const char* const (&rows)[kGlyphRows]) {
  Glyph<W> glyph{};
  for (int r = 0; r < kGlyphRows; ++r) {
    const char* row = rows[r];
    for (int c = 0; c < W; ++c) {
      if (row[c] == '#') {
        glyph[r * W + c] = static_cast<signed char>(kGlyphInk + r);
      } else if (row[c] != '.') {
        throw "a glyph row holds a character other than '#' and '.', or is too short";
      }
    }
    if (row[W] != '\0') throw "a glyph row is longer than the glyph's width";
  }
  return glyph;
}

}  // namespace epilogue
