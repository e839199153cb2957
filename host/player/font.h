// A small bitmap font for the player's overlays: 5 x 7 pixels a character in a 6 x 9 cell,
// capitals, digits and the punctuation the overlays use (small letters are drawn as
// capitals; anything else as a blank).
#pragma once

#include <array>
#include <cstdint>

namespace host::player {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 9;

// Row y (0 at the top) of the character's glyph; bit 4 is the leftmost pixel.
std::uint8_t GlyphRow(char c, int y);

}  // namespace host::player
