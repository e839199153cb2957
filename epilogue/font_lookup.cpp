// Text character to glyph: a direct table on the character code from the space (0x20) to
// the vertical bar (0x7C). The text writes a double quotation mark as ^, an apostrophe as
// the grave accent and a backslash as the vertical bar, so those three characters and the
// percent sign and the left brace have no glyph of their own.
#include "epilogue/font.h"

#include <cstddef>

namespace epilogue {
namespace {

struct GlyphEntry {
  const signed char* glyph;  // null: the character has no glyph
  std::int16_t width;
};

// A glyph's width is its row length: its size over the 16 rows.
template <std::size_t N>
constexpr GlyphEntry Entry(const std::array<signed char, N>& glyph) {
  static_assert(N % kGlyphRows == 0);
  return {glyph.data(), static_cast<std::int16_t>(N / kGlyphRows)};
}

constexpr GlyphEntry kNoGlyph{nullptr, 0};

constexpr signed char kFirstCode = 0x20;
constexpr signed char kLastCode = 0x7C;

constinit const GlyphEntry kGlyphTable[kLastCode - kFirstCode + 1] = {
    Entry(Font_blank),        // 0x20 space
    Entry(Font_exclamation),  // 0x21 !
    kNoGlyph,                 // 0x22 double quotation mark: written as ^
    Entry(Font_pound),        // 0x23 #
    Entry(Font_dollar),       // 0x24 $
    kNoGlyph,                 // 0x25 percent sign
    Entry(Font_and),          // 0x26 &
    kNoGlyph,                 // 0x27 apostrophe: written as the grave accent
    Entry(Font_lbracket),     // 0x28 (
    Entry(Font_rbracket),     // 0x29 )
    Entry(Font_asterisk),     // 0x2A *
    Entry(Font_plus),         // 0x2B +
    Entry(Font_comma),        // 0x2C ,
    Entry(Font_hyphen),       // 0x2D -
    Entry(Font_period),       // 0x2E .
    Entry(Font_fslash),       // 0x2F /
    Entry(Font_0),            // 0x30
    Entry(Font_1),
    Entry(Font_2),
    Entry(Font_3),
    Entry(Font_4),
    Entry(Font_5),
    Entry(Font_6),
    Entry(Font_7),
    Entry(Font_8),
    Entry(Font_9),
    Entry(Font_colon),        // 0x3A :
    Entry(Font_semicolon),    // 0x3B ;
    Entry(Font_lessthan),     // 0x3C <
    Entry(Font_equal),        // 0x3D =
    Entry(Font_greaterthan),  // 0x3E >
    Entry(Font_question),     // 0x3F ?
    Entry(Font_at),           // 0x40 @
    Entry(Font_A),            // 0x41
    Entry(Font_B),
    Entry(Font_C),
    Entry(Font_D),
    Entry(Font_E),
    Entry(Font_F),
    Entry(Font_G),
    Entry(Font_H),
    Entry(Font_I),
    Entry(Font_J),
    Entry(Font_K),
    Entry(Font_L),
    Entry(Font_M),
    Entry(Font_N),
    Entry(Font_O),
    Entry(Font_P),
    Entry(Font_Q),
    Entry(Font_R),
    Entry(Font_S),
    Entry(Font_T),
    Entry(Font_U),
    Entry(Font_V),
    Entry(Font_W),
    Entry(Font_X),
    Entry(Font_Y),
    Entry(Font_Z),            // 0x5A
    Entry(Font_lsbracket),    // 0x5B [
    kNoGlyph,                 // 0x5C backslash: written as the vertical bar
    Entry(Font_rsbracket),    // 0x5D ]
    Entry(Font_quotes),       // 0x5E ^ shows a double quotation mark
    Entry(Font_underscore),   // 0x5F _
    Entry(Font_apostrophie),  // 0x60 grave accent shows an apostrophe
    Entry(Font_a),            // 0x61
    Entry(Font_b),
    Entry(Font_c),
    Entry(Font_d),
    Entry(Font_e),
    Entry(Font_f),
    Entry(Font_g),
    Entry(Font_h),
    Entry(Font_i),
    Entry(Font_j),
    Entry(Font_k),
    Entry(Font_l),
    Entry(Font_m),
    Entry(Font_n),
    Entry(Font_o),
    Entry(Font_p),
    Entry(Font_q),
    Entry(Font_r),
    Entry(Font_s),
    Entry(Font_t),
    Entry(Font_u),
    Entry(Font_v),
    Entry(Font_w),
    Entry(Font_x),
    Entry(Font_y),
    Entry(Font_z),            // 0x7A
    kNoGlyph,                 // 0x7B left brace
    Entry(Font_bslash),       // 0x7C vertical bar shows a backslash
};

}  // namespace

bool FindGlyph(signed char character, const signed char** glyph, std::int16_t* width) {
  // Bytes from 0x80 up are negative here and fall below the table like control codes.
  if (character < kFirstCode || character > kLastCode) return false;
  const GlyphEntry& entry = kGlyphTable[character - kFirstCode];
  if (entry.glyph == nullptr) return false;
  *glyph = entry.glyph;
  *width = entry.width;
  return true;
}

}  // namespace epilogue
