// The scroller's font, palette and credits text: the character table, the shape rules every
// glyph keeps, and the limits the scroller relies on (a tilde in every line, at most 320
// pixels a line, nothing it cannot draw).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "epilogue/font.h"

namespace {

using namespace epilogue;

enum class Shape {
  kCapital,    // rows 1 to 10, may reach row 0
  kDescender,  // letter with a part below the baseline, at most down to row 14
  kSmall,      // x-height letter: rows 4 to 10
  kAscender,   // small letter reaching row 0
  kDotted,     // i and j: a dot above the x-height
  kShort,      // t: above the x-height, below the ascenders
  kSign,
};

struct GlyphCase {
  char character;
  std::span<const signed char> glyph;
  int width;  // from the character table
  Shape shape;
};

// Every character with a glyph, its width written out independently of the drawings.
const std::vector<GlyphCase>& AllGlyphs() {
  using enum Shape;
  static const std::vector<GlyphCase> cases = {
      {'A', Font_A, 14, kCapital}, {'B', Font_B, 11, kCapital}, {'C', Font_C, 9, kCapital},
      {'D', Font_D, 12, kCapital}, {'E', Font_E, 11, kCapital}, {'F', Font_F, 10, kCapital},
      {'G', Font_G, 11, kCapital}, {'H', Font_H, 13, kCapital}, {'I', Font_I, 9, kCapital},
      {'J', Font_J, 8, kDescender}, {'K', Font_K, 13, kCapital}, {'L', Font_L, 10, kCapital},
      {'M', Font_M, 15, kCapital}, {'N', Font_N, 13, kCapital}, {'O', Font_O, 10, kCapital},
      {'P', Font_P, 11, kCapital}, {'Q', Font_Q, 11, kDescender}, {'R', Font_R, 12, kCapital},
      {'S', Font_S, 10, kCapital}, {'T', Font_T, 10, kCapital}, {'U', Font_U, 12, kCapital},
      {'V', Font_V, 11, kCapital}, {'W', Font_W, 14, kCapital}, {'X', Font_X, 15, kCapital},
      {'Y', Font_Y, 10, kDescender}, {'Z', Font_Z, 11, kCapital},
      {'a', Font_a, 10, kSmall}, {'b', Font_b, 9, kAscender}, {'c', Font_c, 8, kSmall},
      {'d', Font_d, 10, kAscender}, {'e', Font_e, 9, kSmall}, {'f', Font_f, 8, kDescender},
      {'g', Font_g, 9, kDescender}, {'h', Font_h, 10, kAscender}, {'i', Font_i, 7, kDotted},
      {'j', Font_j, 7, kDotted}, {'k', Font_k, 10, kAscender}, {'l', Font_l, 6, kAscender},
      {'m', Font_m, 16, kSmall}, {'n', Font_n, 11, kSmall}, {'o', Font_o, 9, kSmall},
      {'p', Font_p, 10, kDescender}, {'q', Font_q, 9, kDescender}, {'r', Font_r, 8, kSmall},
      {'s', Font_s, 8, kSmall}, {'t', Font_t, 7, kShort}, {'u', Font_u, 11, kSmall},
      {'v', Font_v, 10, kSmall}, {'w', Font_w, 15, kSmall}, {'x', Font_x, 11, kSmall},
      {'y', Font_y, 10, kDescender}, {'z', Font_z, 10, kSmall},
      {'0', Font_0, 9, kCapital}, {'1', Font_1, 9, kCapital}, {'2', Font_2, 9, kCapital},
      {'3', Font_3, 9, kCapital}, {'4', Font_4, 10, kCapital}, {'5', Font_5, 9, kCapital},
      {'6', Font_6, 9, kCapital}, {'7', Font_7, 9, kCapital}, {'8', Font_8, 9, kCapital},
      {'9', Font_9, 9, kCapital},
      {' ', Font_blank, 6, kSign}, {'!', Font_exclamation, 6, kSign},
      {'#', Font_pound, 9, kSign}, {'$', Font_dollar, 9, kSign}, {'&', Font_and, 11, kSign},
      {'(', Font_lbracket, 7, kSign}, {')', Font_rbracket, 7, kSign},
      {'*', Font_asterisk, 9, kSign}, {'+', Font_plus, 10, kSign}, {',', Font_comma, 6, kSign},
      {'-', Font_hyphen, 11, kSign}, {'.', Font_period, 6, kSign}, {'/', Font_fslash, 11, kSign},
      {':', Font_colon, 6, kSign}, {';', Font_semicolon, 6, kSign},
      {'<', Font_lessthan, 8, kSign}, {'=', Font_equal, 8, kSign},
      {'>', Font_greaterthan, 8, kSign}, {'?', Font_question, 9, kSign}, {'@', Font_at, 12, kSign},
      {'[', Font_lsbracket, 7, kSign}, {']', Font_rsbracket, 7, kSign},
      {'^', Font_quotes, 9, kSign}, {'_', Font_underscore, 10, kSign},
      {'`', Font_apostrophie, 6, kSign}, {'|', Font_bslash, 8, kSign},
  };
  return cases;
}

// The rows of a glyph that hold ink, top and bottom; {16, -1} for an empty glyph.
struct InkRows {
  int top = kGlyphRows;
  int bottom = -1;
};

InkRows FindInkRows(const GlyphCase& c) {
  InkRows ink;
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int x = 0; x < c.width; ++x) {
      if (c.glyph[r * c.width + x] != 0) {
        ink.top = std::min(ink.top, r);
        ink.bottom = std::max(ink.bottom, r);
      }
    }
  }
  return ink;
}

bool RowHasInk(const GlyphCase& c, int row) {
  for (int x = 0; x < c.width; ++x) {
    if (c.glyph[row * c.width + x] != 0) return true;
  }
  return false;
}

TEST(FontGlyphs, EveryCharacterFindsItsOwnGlyphAndWidth) {
  ASSERT_EQ(AllGlyphs().size(), 88u);
  for (const GlyphCase& c : AllGlyphs()) {
    SCOPED_TRACE(std::string("character '") + c.character + "'");
    EXPECT_EQ(c.glyph.size(), static_cast<std::size_t>(kGlyphRows * c.width));
    const signed char* glyph = nullptr;
    std::int16_t width = 0;
    ASSERT_TRUE(FindGlyph(static_cast<signed char>(c.character), &glyph, &width));
    EXPECT_EQ(glyph, c.glyph.data());
    EXPECT_EQ(width, c.width);
  }
}

TEST(FontGlyphs, SetPixelsTakeTheirRowsColourAndRow15IsBlank) {
  for (const GlyphCase& c : AllGlyphs()) {
    SCOPED_TRACE(std::string("character '") + c.character + "'");
    for (int r = 0; r < kGlyphRows; ++r) {
      for (int x = 0; x < c.width; ++x) {
        const int colour = c.glyph[r * c.width + x];
        if (r == kGlyphRows - 1) {
          EXPECT_EQ(colour, 0) << "row 15, column " << x;
        } else if (colour != 0) {
          EXPECT_EQ(colour, 32 + r) << "row " << r << ", column " << x;
        }
      }
    }
  }
}

TEST(FontGlyphs, LettersAndDigitsKeepTheVerticalRules) {
  for (const GlyphCase& c : AllGlyphs()) {
    SCOPED_TRACE(std::string("character '") + c.character + "'");
    const InkRows ink = FindInkRows(c);
    switch (c.shape) {
      case Shape::kCapital:
        EXPECT_LE(ink.top, 1);
        EXPECT_EQ(ink.bottom, 10);
        break;
      case Shape::kSmall:
        EXPECT_EQ(ink.top, 4);
        EXPECT_EQ(ink.bottom, 10);
        break;
      case Shape::kAscender:
        EXPECT_EQ(ink.top, 0);
        EXPECT_EQ(ink.bottom, 10);
        break;
      case Shape::kDotted:
        // The dot sits above the x-height with a gap on row 3; the stem starts on row 4.
        EXPECT_GE(ink.top, 1);
        EXPECT_FALSE(RowHasInk(c, 3));
        EXPECT_TRUE(RowHasInk(c, 4));
        EXPECT_GE(ink.bottom, 10);
        EXPECT_LE(ink.bottom, 14);
        break;
      case Shape::kShort:
        EXPECT_GE(ink.top, 1);
        EXPECT_LE(ink.top, 3);
        EXPECT_EQ(ink.bottom, 10);
        break;
      case Shape::kDescender:
        // Capitals among them keep the cap height, small ones the x-height or an ascender.
        EXPECT_GE(ink.top, 0);
        EXPECT_TRUE(RowHasInk(c, 10) || ink.bottom > 10);
        EXPECT_LE(ink.bottom, 14);
        break;
      case Shape::kSign:
        EXPECT_LE(ink.bottom, 14);
        break;
    }
  }
}

TEST(FontGlyphs, DescendersGoBelowTheBaselineOnlyWhereTheLetterHasOne) {
  // g p q y and j must show their descender; f, J, Y and Q may have one.
  for (char letter : std::string_view("gjpqy")) {
    auto c = std::find_if(AllGlyphs().begin(), AllGlyphs().end(),
                          [&](const GlyphCase& g) { return g.character == letter; });
    ASSERT_NE(c, AllGlyphs().end());
    const InkRows ink = FindInkRows(*c);
    EXPECT_GE(ink.bottom, 12) << letter;
    EXPECT_LE(ink.bottom, 14) << letter;
  }
  for (const GlyphCase& c : AllGlyphs()) {
    if (c.shape == Shape::kCapital || c.shape == Shape::kSmall || c.shape == Shape::kAscender ||
        c.shape == Shape::kShort) {
      EXPECT_LE(FindInkRows(c).bottom, 10) << c.character;
    }
  }
}

TEST(FontGlyphs, PunctuationSitsOnTheBaseline) {
  struct Mark {
    const char* name;
    std::span<const signed char> glyph;
    int width, top, bottom;
  };
  const Mark marks[] = {
      {"period", Font_period, 6, 9, 10},   {"comma", Font_comma, 6, 9, 12},
      {"hyphen", Font_hyphen, 11, 5, 5},   {"underscore", Font_underscore, 10, 10, 10},
      {"colon", Font_colon, 6, 4, 10},     {"exclamation", Font_exclamation, 6, 1, 10},
      {"question", Font_question, 9, 1, 10},
  };
  for (const Mark& m : marks) {
    const InkRows ink = FindInkRows({'?', m.glyph, m.width, Shape::kSign});
    EXPECT_EQ(ink.top, m.top) << m.name;
    EXPECT_EQ(ink.bottom, m.bottom) << m.name;
  }
  for (signed char pixel : Font_blank) EXPECT_EQ(pixel, 0);
}

TEST(FontLookup, SpaceAndTheThreeStandInsGiveTheirGlyphs) {
  struct Case {
    char character;
    const signed char* glyph;
    int width;
  };
  const Case cases[] = {
      {' ', Font_blank.data(), 6},   // a blank 6 pixels wide, not nothing
      {'^', Font_quotes.data(), 9},  // double quotation mark
      {'`', Font_apostrophie.data(), 6},
      {'|', Font_bslash.data(), 8},
  };
  for (const Case& c : cases) {
    const signed char* glyph = nullptr;
    std::int16_t width = 0;
    ASSERT_TRUE(FindGlyph(c.character, &glyph, &width)) << c.character;
    EXPECT_EQ(glyph, c.glyph) << c.character;
    EXPECT_EQ(width, c.width) << c.character;
  }
}

TEST(FontLookup, CharactersWithoutAGlyphLeaveTheOutputsAlone) {
  const int codes[] = {
      0x22, 0x25, 0x27, 0x5C, 0x7B,  // the five gaps inside the table
      0x7D,                          // right next to the vertical bar, which has one
      0x7E, 0x7F, 0x1F, 0x00, 0x0A,  // tilde, delete, control codes
      -128, -1,                      // bytes 0x80 and 0xFF, negative as signed char
  };
  for (int code : codes) {
    const signed char* glyph = Font_A.data();
    std::int16_t width = 14;
    EXPECT_FALSE(FindGlyph(static_cast<signed char>(code), &glyph, &width)) << code;
    EXPECT_EQ(glyph, Font_A.data()) << code;
    EXPECT_EQ(width, 14) << code;
  }
}

TEST(FontLookup, ExactlyTheTableHasGlyphs) {
  int found = 0;
  for (int code = -128; code <= 127; ++code) {
    const signed char* glyph = nullptr;
    std::int16_t width = 0;
    if (FindGlyph(static_cast<signed char>(code), &glyph, &width)) {
      ++found;
      EXPECT_GE(code, 0x20);
      EXPECT_LE(code, 0x7C);
    }
  }
  EXPECT_EQ(found, 88);
}

TEST(FontPalette, TheFontGradientAndBackgroundAreExact) {
  const unsigned char expected[16][4] = {
      {0, 0, 0, 0},      {32, 39, 63, 63}, {33, 34, 59, 61}, {34, 30, 55, 59},
      {35, 27, 50, 57},  {36, 23, 45, 55}, {37, 19, 40, 53}, {38, 16, 35, 51},
      {39, 13, 30, 49},  {40, 10, 24, 47}, {41, 8, 19, 45},  {42, 5, 14, 43},
      {43, 3, 9, 41},    {44, 1, 4, 40},   {45, 0, 0, 38},   {46, 0, 0, 35},
  };
  for (const auto& e : expected) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Font_palette[3 * e[0] + k], e[k + 1]) << "entry " << int(e[0]);
    }
  }
}

TEST(FontPalette, ThePaintPaletteAroundIt) {
  for (int i = 0; i < 768; ++i) EXPECT_LE(Font_palette[i], 63) << "byte " << i;
  // Text-mode colours: blue, light grey and white at their usual places.
  auto entry = [](int i) {
    return std::vector<int>{Font_palette[3 * i], Font_palette[3 * i + 1], Font_palette[3 * i + 2]};
  };
  EXPECT_EQ(entry(1), (std::vector<int>{0, 0, 42}));
  EXPECT_EQ(entry(7), (std::vector<int>{42, 42, 42}));
  EXPECT_EQ(entry(15), (std::vector<int>{63, 63, 63}));
  EXPECT_EQ(entry(255), (std::vector<int>{63, 63, 63}));
  // A grey ramp from black up to white.
  for (int i = 16; i < 32; ++i) {
    EXPECT_EQ(entry(i)[0], entry(i)[1]);
    EXPECT_EQ(entry(i)[1], entry(i)[2]);
    if (i > 16) {
      EXPECT_GT(entry(i)[0], entry(i - 1)[0]);
    }
  }
  EXPECT_EQ(entry(16)[0], 0);
  EXPECT_EQ(entry(31)[0], 63);
}

// What is wrong with one 32-byte line of the text, or empty when nothing is.
std::string LineFault(std::string_view line) {
  if (line.size() != kTextLineBytes) return "not 32 bytes";
  const std::size_t tilde = line.find('~');
  if (tilde == std::string_view::npos) return "no tilde";
  if (line.find_first_not_of('~', tilde) != std::string_view::npos) return "text after the tilde";
  int pixels = 0;
  for (char character : line.substr(0, tilde)) {
    const signed char* glyph = nullptr;
    std::int16_t width = 0;
    if (!FindGlyph(character, &glyph, &width)) return std::string("no glyph for ") + character;
    pixels += width;
  }
  if (pixels > 320) return "wider than the screen";
  return "";
}

// A line as the text stores it: the characters, then tildes to 32 bytes.
std::string Padded(std::string characters) {
  characters.resize(kTextLineBytes, '~');
  return characters;
}

TEST(CreditsText, TheLineCheckCatchesBrokenLines) {
  struct Case {
    std::string line;
    std::string fault;
  };
  const Case cases[] = {
      {Padded(std::string(31, 'i')), ""},  // 31 characters and one tilde: the longest line
      {Padded(""), ""},                    // nothing before the tilde: an empty band
      {std::string(32, 'i'), "no tilde"},
      {Padded("ab~c"), "text after the tilde"},
      {Padded("50%"), "no glyph for %"},
      {Padded(std::string(24, 'W')), "wider than the screen"},  // 24 x 14 = 336 pixels
  };
  for (const Case& c : cases) EXPECT_EQ(LineFault(c.line), c.fault) << c.line;
}

TEST(CreditsText, EveryLineKeepsTheLimits) {
  ASSERT_EQ(kScrollTextLines, 153);
  const std::string_view text(reinterpret_cast<const char*>(ScrollText),
                              static_cast<std::size_t>(kScrollTextLines) * kTextLineBytes);
  for (int n = 0; n < kScrollTextLines; ++n) {
    const std::string_view line = text.substr(static_cast<std::size_t>(n) * kTextLineBytes,
                                              kTextLineBytes);
    EXPECT_EQ(LineFault(line), "") << "line " << n << ": " << line;
    // Lines are centred on screen: a space at either end would push one off centre,
    // except for the single space of an empty line.
    const std::string_view words = line.substr(0, line.find('~'));
    if (words != " " && !words.empty()) {
      EXPECT_NE(words.front(), ' ') << "line " << n;
      EXPECT_NE(words.back(), ' ') << "line " << n;
    }
  }
}

}  // namespace
