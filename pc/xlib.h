// The graphics kit: Mode X (320 x 240, 256 colours, four planes) on the emulated VGA.
// The calls keep the kit's names and argument orders; coordinates are pixels unless
// said otherwise, page offsets are plane addresses (80 bytes a line).
#pragma once

#include <cstdint>

using WORD = std::uint16_t;

// Offsets of the page on screen and of the page drawn on (double buffering).
extern WORD VisiblePageOffs;
extern WORD HiddenPageOffs;

inline constexpr int X_MODE_320x240 = 1;

// Prepares the kit's text output (the kit writes no text of its own here).
void x_text_init();
// Sets a graphics mode with the given logical width in pixels; clears video memory and
// loads the default palette. Only mode 1 (320 x 240) is supported; returns the logical
// width, or -1 for another mode (the display then stays as it was).
int x_set_mode(int mode, int logical_width);
// Two pages of `page_height` lines; page 0 shown, page 1 hidden. Returns the number of lines
// left in video memory after the two pages.
int x_set_doublebuffer(int page_height);
// Clip rectangle of x_triangle: left and right in 4-pixel columns (right exclusive),
// top and bottom in lines (both inclusive).
void x_set_cliprect(int left, int top, int right, int bottom);
// Fills StartX <= x < EndX, StartY <= y < EndY; nothing when an end is not past its start.
// Clipped to the page.
void x_rect_fill(int StartX, int StartY, int EndX, int EndY, unsigned PageBase, int Color);
// Fills a triangle in the colour's low byte, clipped to the clip rectangle.
void x_triangle(int x0, int y0, int x1, int y1, int x2, int y2, unsigned Color, unsigned PageBase);
// One pixel, not clipped (addresses wrap within video memory).
void x_put_pix(int X, int Y, unsigned PageBase, int Color);
// A line, both end points included, not clipped.
void x_line(int x0, int y0, int x1, int y1, int Color, unsigned PageBase);
// A masked planar bitmap (width in 4-pixel groups, height, then the four planes);
// bytes of 0 are transparent. Clipped to the page.
void x_put_masked_pbm(int X, int Y, unsigned PageBase, const unsigned char* Bitmap);
// Loads NumColors palette entries (3 bytes each, 6-bit) from StartColor on. The writes are
// spread over vertical retraces (128 entries a retrace); all are done on return.
void x_put_pal_raw(const unsigned char* PalBuff, int NumColors, int StartColor);
// Shows the hidden page (double buffering) or moves the display start of page 0 to (X, Y),
// then returns when the next vertical retrace begins.
void x_page_flip(int X, int Y);
// Clears video memory and returns to the 80 x 25 text mode.
void x_text_mode();
