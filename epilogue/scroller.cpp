#include "epilogue/scroller.h"

#include "common/palette.h"
#include "epilogue/font.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace epilogue {

VS_TYPE VS;
signed char pixels[kRowPixels];

namespace {

constexpr signed char kLineEnd = '~';
constexpr std::int16_t kBandRepeat = 241;  // line L and line L + 241 always hold the same row
constexpr std::int16_t kWindowLines = 240;
constexpr int kClosingSteps = 250;
constexpr unsigned kPage = 0;

void ClearLine(int y) { x_line(0, y, kRowPixels - 1, y, 0, kPage); }

void AdvanceWindow() {
  ++VS.scanline;
  if (VS.scanline == kBandRepeat + 1) VS.scanline = 1;
}

// A character without a glyph keeps the selection, and so repeats the glyph shown last.
void SelectGlyph(signed char character) {
  const signed char* glyph;
  std::int16_t width;
  if (FindGlyph(character, &glyph, &width)) {
    VS.bitmap = glyph;
    VS.fw = width;
  }
}

// Appends row fy of the selected glyph. The row buffer holds one screen line; a text line
// wider than that is cut at the right edge.
void CopyGlyphRow() {
  for (VS.fx = 0; VS.fx < VS.fw && VS.sx < kRowPixels; ++VS.fx)
    pixels[VS.sx++] = VS.bitmap[VS.fw * VS.fy + VS.fx];
}

}  // namespace

void VS_Init() {
  VS.sx = VS.tx = VS.ty = VS.fx = VS.fy = VS.pw = 0;
  VS.scanline = 1;
}

int VS_Update() {
  VS.pw = 0;
  VS.fx = 0;
  VS.sx = 0;

  // Compose: the whole line anew, for the one glyph row of this step. Every line ends at
  // its first tilde; the 32-byte limit keeps a line without one from running on.
  const signed char* line = &ScrollText[kTextLineBytes * VS.ty];
  while (VS.tx < kTextLineBytes && line[VS.tx] != kLineEnd) {
    SelectGlyph(line[VS.tx]);
    CopyGlyphRow();
    ++VS.tx;
    VS.pw = static_cast<std::int16_t>(VS.pw + VS.fw);
  }
  if (VS.pw > kRowPixels) VS.pw = kRowPixels;

  VS.sx = static_cast<std::int16_t>((kRowPixels - VS.pw) / 2);  // an odd pixel goes right

  // The two lines just outside the window: the one below comes into view at the next
  // flip, its twin above keeps the band seamless when the window wraps.
  const int below = VS.scanline + kWindowLines;
  const int above = VS.scanline - 1;
  ClearLine(below);
  ClearLine(above);
  for (int i = 0; i < VS.pw; ++i) {
    x_put_pix(VS.sx + i, below, kPage, pixels[i]);
    x_put_pix(VS.sx + i, above, kPage, pixels[i]);
  }

  ++VS.fy;
  VS.tx = 0;
  if (VS.fy == kGlyphRows) {
    VS.fy = 0;
    ++VS.ty;
    if (VS.ty == kScrollTextLines) CleanUp();
  }

  AdvanceWindow();
  return 0;
}

void CleanUp() {
  for (std::int16_t framecount = 0; framecount < kClosingSteps; ++framecount) {
    AdvanceWindow();
    ClearLine(VS.scanline - 1);
    ClearLine(VS.scanline + kWindowLines);
    WaitVerticalRetrace();
    x_page_flip(0, VS.scanline);
  }
  x_text_mode();
  dos::exit(0);
}

}  // namespace epilogue
