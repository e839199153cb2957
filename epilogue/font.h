// The scroller's built-in data: the proportional 16-row font, its palette and the
// credits text (lines of 32 bytes, each ended by a tilde).
#pragma once

#include <array>
#include <cstdint>

namespace epilogue {

inline constexpr int kGlyphRows = 16;
inline constexpr int kTextLineBytes = 32;

extern const unsigned char Font_palette[768];
extern const signed char ScrollText[];
extern const int kScrollTextLines;  // lines in ScrollText (153)

// The glyph and width of a text character; false (outputs untouched) when it has none.
bool FindGlyph(signed char character, const signed char** glyph, std::int16_t* width);

// A glyph of width W: 16 rows of W palette indexes, row-major, top row first. A set pixel
// in row r holds colour 32 + r, the background 0. The width is also the advance.
template <int W>
using Glyph = std::array<signed char, kGlyphRows * W>;

// Capitals: rows 1 to 10, some reach row 0; Q and J reach below the baseline.
extern const Glyph<14> Font_A;
extern const Glyph<11> Font_B;
extern const Glyph<9> Font_C;
extern const Glyph<12> Font_D;
extern const Glyph<11> Font_E;
extern const Glyph<10> Font_F;
extern const Glyph<11> Font_G;
extern const Glyph<13> Font_H;
extern const Glyph<9> Font_I;
extern const Glyph<8> Font_J;
extern const Glyph<13> Font_K;
extern const Glyph<10> Font_L;
extern const Glyph<15> Font_M;
extern const Glyph<13> Font_N;
extern const Glyph<10> Font_O;
extern const Glyph<11> Font_P;
extern const Glyph<11> Font_Q;
extern const Glyph<12> Font_R;
extern const Glyph<10> Font_S;
extern const Glyph<10> Font_T;
extern const Glyph<12> Font_U;
extern const Glyph<11> Font_V;
extern const Glyph<14> Font_W;
extern const Glyph<15> Font_X;
extern const Glyph<10> Font_Y;
extern const Glyph<11> Font_Z;

// Small letters: x-height from row 4, ascenders from row 0, baseline row 10, descenders
// down to row 14 at most.
extern const Glyph<10> Font_a;
extern const Glyph<9> Font_b;
extern const Glyph<8> Font_c;
extern const Glyph<10> Font_d;
extern const Glyph<9> Font_e;
extern const Glyph<8> Font_f;
extern const Glyph<9> Font_g;
extern const Glyph<10> Font_h;
extern const Glyph<7> Font_i;
extern const Glyph<7> Font_j;
extern const Glyph<10> Font_k;
extern const Glyph<6> Font_l;
extern const Glyph<16> Font_m;
extern const Glyph<11> Font_n;
extern const Glyph<9> Font_o;
extern const Glyph<10> Font_p;
extern const Glyph<9> Font_q;
extern const Glyph<8> Font_r;
extern const Glyph<8> Font_s;
extern const Glyph<7> Font_t;
extern const Glyph<11> Font_u;
extern const Glyph<10> Font_v;
extern const Glyph<15> Font_w;
extern const Glyph<11> Font_x;
extern const Glyph<10> Font_y;
extern const Glyph<10> Font_z;

// Digits: rows 1 to 10.
extern const Glyph<9> Font_0;
extern const Glyph<9> Font_1;
extern const Glyph<9> Font_2;
extern const Glyph<9> Font_3;
extern const Glyph<10> Font_4;
extern const Glyph<9> Font_5;
extern const Glyph<9> Font_6;
extern const Glyph<9> Font_7;
extern const Glyph<9> Font_8;
extern const Glyph<9> Font_9;

// Space and signs. The text writes a double quotation mark as ^, an apostrophe as the
// grave accent and a backslash as the vertical bar.
extern const Glyph<6> Font_blank;
extern const Glyph<6> Font_exclamation;
extern const Glyph<9> Font_pound;
extern const Glyph<9> Font_dollar;
extern const Glyph<11> Font_and;
extern const Glyph<7> Font_lbracket;
extern const Glyph<7> Font_rbracket;
extern const Glyph<9> Font_asterisk;
extern const Glyph<10> Font_plus;
extern const Glyph<6> Font_comma;
extern const Glyph<11> Font_hyphen;
extern const Glyph<6> Font_period;
extern const Glyph<11> Font_fslash;
extern const Glyph<6> Font_colon;
extern const Glyph<6> Font_semicolon;
extern const Glyph<8> Font_lessthan;
extern const Glyph<8> Font_equal;
extern const Glyph<8> Font_greaterthan;
extern const Glyph<9> Font_question;
extern const Glyph<12> Font_at;
extern const Glyph<7> Font_lsbracket;
extern const Glyph<7> Font_rsbracket;
extern const Glyph<9> Font_quotes;
extern const Glyph<10> Font_underscore;
extern const Glyph<6> Font_apostrophie;
extern const Glyph<8> Font_bslash;

}  // namespace epilogue
