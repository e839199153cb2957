/*
 * Darkens a rectangle of a 32-bit picture in place and writes bitmap text over it; a separate
 * helper cuts long messages into lines first. Drawing does no wrapping: characters that do not fit
 * the box are dropped. The darkening reads the pixels already there, so where boxes overlap the
 * later one dims the earlier.
 */
#include "host/player/overlay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/player/font.h"
#include "host/player/time_bar.h"
#include "pc/vga.h"

namespace host::player {

namespace {
constexpr int kMargin = 4;
constexpr int kPadding = 3;
}  // namespace

void DrawTextBox(void* texels, int pitch, const std::vector<std::string>& lines, Corner corner) {
  if (lines.empty()) return;
  std::size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  // The last character needs no gap column, hence the - 1: 10 characters take 60 + 6 - 1 = 65
  // pixels. At the cap of 312, a line shows its first 51 characters.
  const int w = std::min<int>(pc::kScreenWidth - 2 * kMargin,
                              static_cast<int>(longest) * kCellWidth + 2 * kPadding - 1);
  const int h = std::min<int>(pc::kScreenHeight - 2 * kMargin,
                              static_cast<int>(lines.size()) * kCellHeight + 2 * kPadding - 2);
  int x0 = kMargin, y0 = kMargin;
  if (corner == Corner::kBottomLeft) y0 = pc::kScreenHeight - kMargin - h;
  if (corner == Corner::kAboveTimeBar) y0 = kTimeBarTop - kMargin - h;
  if (corner == Corner::kCentre) {
    x0 = (pc::kScreenWidth - w) / 2;
    y0 = (pc::kScreenHeight - h) / 2;
  }
  auto* base = static_cast<std::uint8_t*>(texels);
  auto pixel = [&](int x, int y) -> std::uint32_t& {
    // The pitch counts bytes, so rows are stepped on the byte pointer before the cast.
    return *reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * pitch + x * 4);
  };
  // A quarter of the picture's light shows through, so the box reads on any picture.
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) pixel(x, y) = (pixel(x, y) >> 2) & 0x3f3f3f;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const int ty = y0 + kPadding + static_cast<int>(row) * kCellHeight;
    for (std::size_t col = 0; col < lines[row].size(); ++col) {
      const int tx = x0 + kPadding + static_cast<int>(col) * kCellWidth;
      if (tx + kGlyphWidth > x0 + w || ty + kGlyphHeight > y0 + h) continue;
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        const std::uint8_t bits = GlyphRow(lines[row][col], gy);
        for (int gx = 0; gx < kGlyphWidth; ++gx)
          if (bits & (0x10 >> gx)) pixel(tx + gx, ty + gy) = 0xffffff;
      }
    }
  }
}

std::vector<std::string> WrapText(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    // The search includes index width itself, so a line can be exactly full: at width 8, "bad data
    // file" gives "bad data" and "file", without the space between.
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
  }
  if (!rest.empty()) lines.push_back(rest);
  return lines;
}

}  // namespace host::player
