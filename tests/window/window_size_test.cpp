// The window's size and place on screens of every kind.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "host/window/window_size.h"

namespace {

using host::ScreenArea;

// A request of 0 takes the largest whole multiple of 320 x 240 that fits. On 1920 x 1080 that is
// 4, since 5 would need 1200 lines, and centring 1280 x 960 gives 320, 60. An area smaller than
// scale 1 keeps the window at the area's corner, not at a negative offset.
TEST(ChooseWindowSizeTest, TheRequestedScaleOrTheLargestThatFitsCentred) {
  struct Case {
    const char* name;
    int requested;
    std::optional<ScreenArea> usable;
    int scale, x, y;
    // A note is expected only where a request had to be reduced, not where the scale was left
    // open.
    bool placed, note;
  };
  const Case cases[] = {
      {"largest that fits", 0, ScreenArea{0, 0, 1920, 1080}, 4, 320, 60, true, false},
      {"requested, fits", 2, ScreenArea{0, 0, 1920, 1080}, 2, 640, 300, true, false},
      {"exactly the usable area", 4, ScreenArea{0, 0, 1280, 960}, 4, 0, 0, true, false},
      // A 1080p screen with a panel along the top: scale 5 would be 1200 lines high.
      {"too tall for 1080p", 5, ScreenArea{0, 27, 1920, 1053}, 4, 320, 73, true, true},
      {"too wide", 3, ScreenArea{0, 0, 800, 2000}, 2, 80, 760, true, true},
      {"far past the screen", 16, ScreenArea{100, 0, 1280, 1024}, 4, 100, 32, true, true},
      {"a screen smaller than scale 1", 2, ScreenArea{0, 0, 300, 200}, 1, 0, 0, true, true},
      {"screen unknown", 3, std::nullopt, 3, 0, 0, false, false},
      {"screen unknown, no request", 0, std::nullopt, 1, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::WindowSize size = host::ChooseWindowSize(c.requested, c.usable);
    EXPECT_EQ(size.scale, c.scale);
    EXPECT_EQ(size.placed, c.placed);
    // With the screen unknown there is nothing to centre on, so x and y are not compared.
    if (c.placed) {
      EXPECT_EQ(size.x, c.x);
      EXPECT_EQ(size.y, c.y);
    }
    EXPECT_EQ(size.note.empty(), !c.note) << size.note;
  }
}

TEST(ChooseWindowSizeTest, TheNoteSaysWhatWasAskedAndWhatIsUsed) {
  EXPECT_EQ(host::ChooseWindowSize(5, ScreenArea{0, 0, 1920, 1080}).note,
            "--scale 5 (1600 x 1200) does not fit the screen's usable area (1920 x 1080): using scale 4");
}

TEST(FitWithFrameTest, TheWholeFrameLiesOnTheUsableArea) {
  struct Case {
    const char* name;
    int scale, x, y;
    host::FrameExtents frame;
    ScreenArea usable;
    // Empty means the window may stay as it is.
    std::optional<std::array<int, 3>> fitted;  // scale, x, y
  };
  // The 30 is the top edge, and x, y place the picture inside the frame: with the area starting at
  // 27, the smallest y is 27 + 30 = 57.
  const host::FrameExtents bar{2, 2, 30, 2};
  // A window that fits is only shifted; a reduced one is centred again with its frame. On 640 x
  // 480, scale 1 is 324 x 272 framed, so x is 158 + 2 = 160 and y is 104 + 30 = 134.
  const Case cases[] = {
      {"inside", 1, 200, 60, bar, {0, 27, 1920, 1053}, std::nullopt},
      {"title bar exactly at the top", 1, 200, 57, bar, {0, 27, 1920, 1053}, std::nullopt},
      {"title bar above the top: moved down", 1, 200, 40, bar, {0, 27, 1920, 1053}, {{1, 200, 57}}},
      {"bottom below the screen: moved up", 1, 200, 900, bar, {0, 0, 1280, 1024}, {{1, 200, 782}}},
      {"past the right edge: moved left", 2, 900, 100, bar, {0, 0, 1280, 1024}, {{2, 638, 100}}},
      // The screen the issue names: scale 2 fills 640 x 480 and leaves no room for the bar.
      {"640 x 480: scale 2 with its bar does not fit", 2, 0, 0, bar, {0, 0, 640, 480}, {{1, 160, 134}}},
      {"too small even at scale 1: scale 1, title bar on the screen", 1, 0, 0, bar, {0, 0, 300, 200}, {{1, 2, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fitted = host::FitWithFrame(c.scale, c.x, c.y, c.frame, c.usable);
    // A mismatch ends the test here, so the reads of both optionals below find a value.
    ASSERT_EQ(fitted.has_value(), c.fitted.has_value());
    if (!fitted) continue;
    EXPECT_EQ(fitted->scale, (*c.fitted)[0]);
    EXPECT_EQ(fitted->x, (*c.fitted)[1]);
    EXPECT_EQ(fitted->y, (*c.fitted)[2]);
  }
}

}  // namespace
