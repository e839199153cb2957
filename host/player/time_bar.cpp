/*
 * Paints the time bar straight into a 32-bit picture and maps between time and columns.
 * DrawTimeBar darkens the band, then lays the track, ticks, knob and text over it, each covering
 * what came before. TrackX turns a time into a column for drawing, and TimeBarFraction goes the
 * other way, from a pointer position to a share of the track, so both must use the same track
 * edges.
 */
#include "host/player/time_bar.h"

#include <algorithm>
#include <cstdint>

#include "host/base/time_span.h"
#include "host/player/font.h"
#include "pc/vga.h"

namespace host::player {

namespace {

constexpr int kTrackLeft = 6;
constexpr int kTrackRight = pc::kScreenWidth - 6;  // one past the last column
constexpr int kTrackTop = kTimeBarTop + 4;
constexpr int kTrackHeight = 4;
// With the band starting at row 216, the track covers rows 220 to 223 and the text starts at row
// 229.
constexpr int kTextTop = kTrackTop + kTrackHeight + 5;

constexpr std::uint32_t kPlayed = 0xffd040;
constexpr std::uint32_t kToCome = 0x707070;
constexpr std::uint32_t kTick = 0xffffff;
constexpr std::uint32_t kText = 0xffffff;

class Canvas {
 public:
  Canvas(void* texels, int pitch) : base_(static_cast<std::uint8_t*>(texels)), pitch_(pitch) {}
  std::uint32_t& at(int x, int y) {
    // The pitch counts bytes, not pixels, and there is no bounds check: callers clip.
    return *reinterpret_cast<std::uint32_t*>(base_ + static_cast<std::ptrdiff_t>(y) * pitch_ + x * 4);
  }
  // x1 and y1 are exclusive, and the rectangle is clipped to the picture, so an empty or partly
  // outside one is fine.
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = std::max(0, y0); y < std::min(y1, pc::kScreenHeight); ++y)
      for (int x = std::max(0, x0); x < std::min(x1, pc::kScreenWidth); ++x) at(x, y) = colour;
  }
  // A quarter of the picture's light shows through, so the band reads on any picture.
  void Darken(int y0, int y1) {
    // The mask drops the two bits each channel receives from its neighbour in the shift: 0xffffff
    // becomes 0x3fffff, then 0x3f3f3f. It works in place, so a second pass over the same picture
    // would darken it again.
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < pc::kScreenWidth; ++x) at(x, y) = (at(x, y) >> 2) & 0x3f3f3f;
  }
  void Text(int x, int y, const std::string& text) {
    for (const char c : text) {
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        const std::uint8_t bits = GlyphRow(c, gy);
        // Bit 4 is the leftmost column, so a row of 0x18 lights gx 0 and 1. Only x is clipped; the
        // caller must choose a y where the whole glyph fits.
        for (int gx = 0; gx < kGlyphWidth; ++gx)
          if ((bits & (0x10 >> gx)) && x + gx >= 0 && x + gx < pc::kScreenWidth) at(x + gx, y + gy) = kText;
      }
      x += kCellWidth;
    }
  }

 private:
  std::uint8_t* base_;
  int pitch_;
};

int TrackX(pc::Ticks t, pc::Ticks length) {
  if (length <= 0) return kTrackLeft;
  const pc::Ticks clamped = std::clamp<pc::Ticks>(t, 0, length);
  // Multiplying before dividing keeps the precision: 70 of 253 gives 70 * 308 / 253 = 85, so
  // column 91. At t == length the result is kTrackRight, one past the track.
  return kTrackLeft + static_cast<int>(clamped * (kTrackRight - kTrackLeft) / length);
}

int TextWidth(const std::string& text) { return static_cast<int>(text.size()) * kCellWidth - 1; }

}  // namespace

double TimeBarFraction(double x) {
  // Column 160 gives (160 - 6) / 308 = 0.5; points left or right of the track give 0 or 1.
  return std::clamp((x - kTrackLeft) / (kTrackRight - kTrackLeft), 0.0, 1.0);
}

std::string TimeBarText(const TimeBarView& view) {
  std::string text = TimeText(view.position, 0);
  if (view.length) text += " / " + TimeText(*view.length, 0, Rounding::kNearest);
  return text;
}

void DrawTimeBar(void* texels, int pitch, const TimeBarView& view) {
  Canvas canvas(texels, pitch);
  canvas.Darken(kTimeBarTop, pc::kScreenHeight);
  const pc::Ticks length = view.length.value_or(0);
  // With no known length the played stretch is empty, so the whole track takes the colour of time
  // to come, without ticks or knob.
  const int played = view.length ? TrackX(view.position, length) : kTrackLeft;
  canvas.Fill(kTrackLeft, kTrackTop, played, kTrackTop + kTrackHeight, kPlayed);
  canvas.Fill(played, kTrackTop, kTrackRight, kTrackTop + kTrackHeight, kToCome);
  if (view.length) {
    for (const pc::Ticks start : view.part_starts) {
      const int x = TrackX(start, length);
      canvas.Fill(x, kTrackTop - 2, x + 1, kTrackTop + kTrackHeight + 2, kTick);
    }
    // The knob: where the show is.
    canvas.Fill(played - 1, kTrackTop - 2, played + 2, kTrackTop + kTrackHeight + 2, kText);
  }
  canvas.Text(kTrackLeft, kTextTop, TimeBarText(view) + (view.paused ? "  PAUSED" : ""));
  std::string right = view.part;
  if (!view.speed.empty()) right = view.speed + "  " + right;
  // Right-aligned by its width, so a longer part name or a speed in front of it grows to the left.
  canvas.Text(kTrackRight - TextWidth(right), kTextTop, right);
}

}  // namespace host::player
