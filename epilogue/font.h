// The scroller's built-in data: the proportional 16-row font, its palette and the
// credits text (lines of 32 bytes, each ended by a tilde).
#pragma once

#include <cstdint>

namespace epilogue {

inline constexpr int kGlyphRows = 16;
inline constexpr int kTextLineBytes = 32;

extern const unsigned char Font_palette[768];
extern const signed char ScrollText[];
extern const int kScrollTextLines;  // lines in ScrollText (153)

// The glyph and width of a text character; false (outputs untouched) when it has none.
bool FindGlyph(signed char character, const signed char** glyph, std::int16_t* width);

}  // namespace epilogue
