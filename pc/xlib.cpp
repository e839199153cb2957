/*
 * Draws into the emulated video memory and drives the display through the VGA's ports. x_set_mode
 * comes first: it resets the kit state whose line width and page height the later calls use for
 * addressing and clipping. Drawing calls take the page as a plane address, normally
 * HiddenPageOffs, and x_page_flip then swaps the pages and waits for the retrace that latches the
 * new start address. Palette loads are paced by the same retrace bit.
 */
#include "pc/xlib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/dos.h"
#include "pc/ports.h"
#include "pc/xlib_internal.h"

WORD VisiblePageOffs = 0;
WORD HiddenPageOffs = 0;

namespace xlib {

namespace {

constexpr int kPaletteEntriesPerRetrace = 128;

// Repeated reads of the status port let emulated time run to the next retrace edge, so this loop
// ends after a few reads.
void WaitRetraceEnd() {
  while (dos::inp(pc::port::kInputStatus1) & pc::port::kRetraceBit) {
  }
}
void WaitRetraceStart() {
  while (!(dos::inp(pc::port::kInputStatus1) & pc::port::kRetraceBit)) {
  }
}

// Clips a rectangle x0 <= x < x1, y0 <= y < y1 to the page.
bool ClipToPage(int& x0, int& y0, int& x1, int& y1) {
  // The corners are changed in place; an empty or reversed rectangle gives false, and callers must
  // then draw nothing.
  const KitState& s = State();
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, s.byte_width * 4);
  y1 = std::min(y1, s.page_height);
  return x0 < x1 && y0 < y1;
}

}  // namespace

}  // namespace xlib

using namespace xlib;

void x_text_init() {}

int x_set_mode(int mode, int logical_width) {
  if (mode != X_MODE_320x240 || logical_width < 320 || logical_width % 8 != 0) return -1;
  pc::Machine& m = pc::CurrentMachine();
  xlib::KitState& s = State();
  // The reset comes after the argument check, so a refused mode leaves kit and display untouched.
  // The byte width must be set before the page height derived from it: 320 pixels give 80 bytes
  // and 65536 / 80 = 819 lines.
  s = xlib::KitState{};
  s.byte_width = logical_width / 4;
  s.page_height = static_cast<int>(pc::kPlaneSize / s.byte_width);
  s.clip_right = logical_width;
  m.vga().ClearMemory();
  m.vga().LoadDac(pc::DefaultPalette());
  m.vga().ResetStartAddress();
  m.EnterModeX();
  // The page offsets live outside KitState, so its reset does not reach them.
  VisiblePageOffs = 0;
  HiddenPageOffs = 0;
  return logical_width;
}

int x_set_doublebuffer(int page_height) {
  xlib::KitState& s = State();
  const int total_lines = static_cast<int>(pc::kPlaneSize / s.byte_width);
  // Both pages must fit in a plane: at 80 bytes a line the limit is 819 / 2 = 409 lines. A height
  // of 240 puts the hidden page at 19200 and returns 339.
  page_height = std::clamp(page_height, 1, total_lines / 2);
  s.double_buffered = true;
  s.page_height = page_height;
  VisiblePageOffs = 0;
  HiddenPageOffs = static_cast<WORD>(page_height * s.byte_width);
  return total_lines - 2 * page_height;
}

void x_set_cliprect(int left, int top, int right, int bottom) {
  xlib::KitState& s = State();
  s.clip_left = left * 4;
  s.clip_right = right * 4;
  s.clip_top = top;
  s.clip_bottom = bottom;
}

void x_rect_fill(int StartX, int StartY, int EndX, int EndY, unsigned PageBase, int Color) {
  if (!xlib::ClipToPage(StartX, StartY, EndX, EndY)) return;
  xlib::Surface surface;
  const auto color = static_cast<std::uint8_t>(Color);
  if (std::uint8_t* block = surface.Lines(PageBase, StartY, EndY - 1)) {
    const auto width = static_cast<std::size_t>(EndX - StartX);
    // A full-width rectangle has no gaps between its lines, so one memset covers them all.
    if (EndX - StartX == surface.width()) {  // whole lines: one run of bytes
      std::memset(block, color, width * static_cast<std::size_t>(EndY - StartY));
      return;
    }
    for (int y = StartY; y < EndY; ++y, block += surface.pitch()) std::memset(block + StartX, color, width);
    return;
  }
  for (int y = StartY; y < EndY; ++y) surface.FillSpan(PageBase, y, StartX, EndX, color);
}

void x_put_pix(int X, int Y, unsigned PageBase, int Color) {
  xlib::Surface().Plot(PageBase, X, Y, static_cast<std::uint8_t>(Color));
}

void x_line(int x0, int y0, int x1, int y1, int Color, unsigned PageBase) {
  const auto color = static_cast<std::uint8_t>(Color);
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  // dy is negative, and err weighs both axes at once. Both tests use e2 from before the step, so
  // one pass can move diagonally: (0,0) to (4,2) plots (0,0), (1,1), (2,1), (3,2), (4,2).
  int err = dx + dy;
  xlib::Surface surface;
  for (;;) {
    surface.Plot(PageBase, x0, y0, color);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

namespace xlib {
namespace {

// The bitmap's pixels line by line (pixel bx of a line is byte bx / 4 of plane bx % 4),
// taken from the kit's copy when the program draws the same bitmap again.
const unsigned char* BitmapPixels(const unsigned char* bitmap, int groups, int height) {
  KitState& s = State();
  const std::size_t plane_bytes = static_cast<std::size_t>(groups) * static_cast<std::size_t>(height);
  const std::size_t size = 2 + 4 * plane_bytes;
  // The whole content is compared, header included, not the pointer: a bitmap edited in place is
  // converted again.
  if (s.bitmap_given.size() == size && std::equal(bitmap, bitmap + size, s.bitmap_given.begin()))
    return s.bitmap_pixels.data();
  s.bitmap_given.assign(bitmap, bitmap + size);
  s.bitmap_pixels.resize(4 * plane_bytes);
  const unsigned char* planes = bitmap + 2;
  for (std::size_t line = 0; line < static_cast<std::size_t>(height); ++line)
    for (std::size_t g = 0; g < static_cast<std::size_t>(groups); ++g)
      for (std::size_t k = 0; k < 4; ++k)
        s.bitmap_pixels[line * 4 * static_cast<std::size_t>(groups) + 4 * g + k] =
            planes[k * plane_bytes + line * static_cast<std::size_t>(groups) + g];
  return s.bitmap_pixels.data();
}

}  // namespace
}  // namespace xlib

void x_put_masked_pbm(int X, int Y, unsigned PageBase, const unsigned char* Bitmap) {
  const int groups = Bitmap[0];
  const int height = Bitmap[1];
  int x0 = X, y0 = Y, x1 = X + groups * 4, y1 = Y + height;
  if (!xlib::ClipToPage(x0, y0, x1, y1)) return;
  const unsigned char* pixels = xlib::BitmapPixels(Bitmap, groups, height);
  xlib::Surface surface;
  const int width = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    // Skips what clipping cut off: with X = -3, x0 is 0 and each line starts at its fourth pixel.
    const unsigned char* source = pixels + static_cast<std::ptrdiff_t>(4 * groups) * (y - Y) + (x0 - X);
    if (std::uint8_t* row = surface.Row(PageBase, y, x0, x1)) {
      // Bytes of 0 keep what is there: a select the compiler vectorises, no branch a pixel.
      for (int i = 0; i < width; ++i) row[i] = source[i] != 0 ? source[i] : row[i];
      continue;
    }
    for (int i = 0; i < width; ++i)
      if (source[i] != 0) surface.Plot(PageBase, x0 + i, y, source[i]);
  }
}

void x_put_pal_raw(const unsigned char* PalBuff, int NumColors, int StartColor) {
  int entry = StartColor;
  for (int done = 0; done < NumColors;) {
    // Leaving a retrace already in progress first gives each chunk a retrace of its own; 256
    // colours take two.
    WaitRetraceEnd();
    WaitRetraceStart();
    dos::outp(pc::port::kDacWriteIndex, entry);
    const int chunk = std::min(kPaletteEntriesPerRetrace, NumColors - done);
    for (int k = 0; k < chunk * 3; ++k) dos::outp(pc::port::kDacData, PalBuff[done * 3 + k]);
    done += chunk;
    entry += chunk;
  }
}

void x_page_flip(int X, int Y) {
  xlib::KitState& s = State();
  if (s.double_buffered) std::swap(VisiblePageOffs, HiddenPageOffs);
  const unsigned start = VisiblePageOffs + static_cast<unsigned>(Y * s.byte_width + (X >> 2));
  // The address is latched when a retrace starts, so writing both halves just after one ends keeps
  // a half-changed address from being shown.
  WaitRetraceEnd();
  dos::outp(pc::port::kCrtcIndex, pc::port::kStartAddressHigh);
  dos::outp(pc::port::kCrtcData, (start >> 8) & 0xFF);
  dos::outp(pc::port::kCrtcIndex, pc::port::kStartAddressLow);
  dos::outp(pc::port::kCrtcData, start & 0xFF);
  // Once this returns the new start is latched, so the page swapped out can be drawn on.
  WaitRetraceStart();
}

void x_text_mode() {
  pc::Machine& m = pc::CurrentMachine();
  // Frames already due are composed here, before the clear below could blank them.
  m.EnterTextMode();
  m.vga().ClearMemory();
  State() = xlib::KitState{};
}
