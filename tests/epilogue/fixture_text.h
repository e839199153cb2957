// A tiny font and text that stand in for the scroller's built-in data, so that the
// engine's composition can be checked against rows known in advance.
#pragma once

#include <cstdint>
#include <vector>

namespace fixture {

// Lines of the fixture text (ScrollText), by what they exercise.
enum Line {
  kFirstWithoutGlyph = 0,  // "%A%": no glyph before the first selection of all
  kEmpty = 1,              // nothing before the tilde
  kWide255 = 2,            // 17 W: 255 pixels
  kOdd = 3,                // "W": 15 pixels, an odd remainder
  kSpaced = 4,             // "A A"
  kTooWide = 5,            // 22 W: 330 pixels, wider than the screen
  kNoTilde = 6,            // 32 B and no tilde
  kShort = 7,              // "B"
  kStartWithoutGlyph = 8,  // "{A"
  kLines = 20,             // then "AW" and " " by turns, enough to wrap the band
};

// The fixture's glyphs: A (14 wide), W (15), B (6), the space (6, blank). Every byte of a
// row differs from its neighbours, so a wrong column or row shows.
const signed char* GlyphOf(char character);
// Row fy of a glyph, as the screen shows it.
std::vector<std::uint8_t> GlyphRow(char character, int fy);

}  // namespace fixture
