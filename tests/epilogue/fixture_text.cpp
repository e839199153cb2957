/*
 * Supplies a tiny invented font, palette and credits text whose every byte can be computed. It
 * defines the epilogue symbols itself, so it has to be linked in place of any other definition of
 * them. FindGlyph and the fixture helpers read one glyph table, so a test's expected pixels come
 * from the same bytes as the drawn ones.
 */
#include "tests/epilogue/fixture_text.h"

#include <array>

#include "epilogue/font.h"

namespace fixture {
namespace {

// Pixels stay within 1 to 120, so they fit a signed char and never equal the blank value 0. With
// seed 1, row 0 starts at 54 and row 4 at 1 + 121 % 120 = 2.
template <int W>
constexpr std::array<signed char, 16 * W> MakeGlyph(int seed) {
  std::array<signed char, 16 * W> g{};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < W; ++c) g[r * W + c] = static_cast<signed char>(1 + (seed * 53 + r * 17 + c) % 120);
  return g;
}

constexpr auto kA = MakeGlyph<14>(1);
constexpr auto kW = MakeGlyph<15>(2);
constexpr auto kB = MakeGlyph<6>(3);
constexpr std::array<signed char, 16 * 6> kBlank{};

// bytes points to 16 rows of width pixels in a static array, which the entry does not own.
struct Entry {
  char character;
  std::int16_t width;
  const signed char* bytes;
};
constexpr Entry kGlyphs[] = {{'A', 14, kA.data()}, {'W', 15, kW.data()}, {'B', 6, kB.data()}, {' ', 6, kBlank.data()}};

// Returns null for characters outside the table, such as '~', '%' and '{'; a space is found and
// has blank pixels.
const Entry* Find(char character) {
  for (const Entry& e : kGlyphs)
    if (e.character == character) return &e;
  return nullptr;
}

}  // namespace

const signed char* GlyphOf(char character) {
  const Entry* e = Find(character);
  return e ? e->bytes : nullptr;
}

// An unknown character gives an empty row. fy must be 0 to 15 and is not checked; for 'W', row 2
// is bytes 30 to 44.
std::vector<std::uint8_t> GlyphRow(char character, int fy) {
  const Entry* e = Find(character);
  if (!e) return {};
  return {e->bytes + e->width * fy, e->bytes + e->width * (fy + 1)};
}

}  // namespace fixture

namespace epilogue {

const unsigned char Font_palette[768] = {0, 0, 0, 63, 63, 63};

// The literals join into one array without separators, so each row must keep its full length. Row
// 5 holds 22 glyphs of 15 pixels, 330 in all, which is wider than a 320-pixel screen.
extern const signed char ScrollText[] =
    "%A%~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 0
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 1
    "WWWWWWWWWWWWWWWWW~~~~~~~~~~~~~~~"  // 2
    "W~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 3
    "A A~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 4
    "WWWWWWWWWWWWWWWWWWWWWW~~~~~~~~~~"  // 5
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"  // 6
    "B~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 7
    "{A~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 8
    "AW~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 9
    " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 10
    "AW~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 11
    " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 12
    "AW~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 13
    " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 14
    "AW~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 15
    " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 16
    "AW~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 17
    " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 18
    "AW~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"  // 19
    ;
const int kScrollTextLines = fixture::kLines;

// On an unknown character both outputs are left untouched.
bool FindGlyph(signed char character, const signed char** glyph, std::int16_t* width) {
  const fixture::Entry* e = fixture::Find(static_cast<char>(character));
  if (!e) return false;
  *glyph = e->bytes;
  *width = e->width;
  return true;
}

}  // namespace epilogue
