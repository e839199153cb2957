// A bound emulated PC in Mode X with two pages, the program's state as at start, and a
// reference drawing of balls on a black page to compare pages and frames with.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "marbles/angle_tables.h"
#include "marbles/balls.h"
#include "marbles/frame.h"
#include "marbles/sprite.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "pc/xlib.h"

namespace marbles_test {

inline constexpr unsigned kPage0 = 0;
inline constexpr unsigned kPage1 = 19200;

using Screen = std::vector<std::uint8_t>;  // 320 x 240 colour indexes, row by row

// Puts every global of the program back to its value at program start.
inline void ResetProgramState() {
  using namespace marbles;
  NumOfBalls = 0;
  for (BallTYPE& b : Ball) b = BallTYPE{};
  for (std::int16_t& s : SBall) s = 0;
  XAngle = YAngle = ZAngle = 0;
  EraseLeft = EraseTop = EraseRight = EraseBottom = 0;
  EraseLeft1 = EraseTop1 = EraseRight1 = EraseBottom1 = 0;
  EraseLeft2 = EraseTop2 = EraseRight2 = EraseBottom2 = 0;
}

// Sprite pixel (x, y), read from the masked planar layout.
inline std::uint8_t SpritePixel(int x, int y) {
  return marbles::bitmap[2 + marbles::kSpritePlaneBytes * (x % 4) + marbles::kSpriteGroups * y + x / 4];
}

// Balls centred on the given screen points, drawn in the given order on a black screen,
// each clipped to the screen.
inline Screen Render(const std::vector<std::pair<int, int>>& centres) {
  Screen s(pc::kScreenPixels, 0);
  for (auto [cx, cy] : centres) {
    for (int y = 0; y < marbles::kSpriteHeight; ++y)
      for (int x = 0; x < marbles::kSpriteWidth; ++x) {
        const int px = cx - marbles::kSpriteCentreX + x, py = cy - marbles::kSpriteCentreY + y;
        const std::uint8_t c = SpritePixel(x, y);
        if (c != 0 && px >= 0 && px < pc::kScreenWidth && py >= 0 && py < pc::kScreenHeight)
          s[static_cast<std::size_t>(py * pc::kScreenWidth + px)] = c;
      }
  }
  return s;
}

// Counts the pixels in which two screens differ.
inline int Differences(const Screen& a, const std::uint8_t* b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

class MarblesTest : public ::testing::Test {
 protected:
  MarblesTest() : machine_(std::make_unique<pc::VirtualClock>()), scope_(machine_) {
    static const bool tables = (marbles::InitSinCosTables(), true);
    (void)tables;
    ResetProgramState();
    marbles::InitSortList();
    x_set_mode(X_MODE_320x240, 320);
    x_set_doublebuffer(240);
  }

  // The page at plane offset `page` as a 320-pixel-wide linear buffer.
  const std::uint8_t* Page(unsigned page) { return machine_.vga().memory().data() + 4 * page; }
  // Fills `bytes` bytes of video memory from the start of `page`, in screen order.
  void Fill(unsigned page, std::size_t bytes, std::uint8_t colour) {
    for (std::size_t i = 0; i < bytes; ++i)
      machine_.vga().Cell(static_cast<std::uint32_t>(page + i / 4), static_cast<int>(i % 4)) = colour;
  }
  void FillPage(unsigned page, std::uint8_t colour) { Fill(page, pc::kScreenPixels, colour); }

  // Sets the current object from whole-unit coordinates.
  static void SetBalls(const std::vector<std::array<int, 3>>& points) {
    marbles::NumOfBalls = static_cast<std::int16_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      marbles::Ball[i].ox = IntToFixed(points[i][0]);
      marbles::Ball[i].oy = IntToFixed(points[i][1]);
      marbles::Ball[i].oz = IntToFixed(points[i][2]);
    }
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
};

}  // namespace marbles_test
