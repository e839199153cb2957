// One frame of the ball object: projection, depth order, the erase of two frames back and
// the clipping of both to the page.
#include <gtest/gtest.h>

#include <algorithm>

#include "marbles/frame.h"
#include "tests/marbles/marbles_fixture.h"

namespace marbles_test {
namespace {

using namespace marbles;

struct ProjectionCase {
  const char* name;
  std::int16_t x_angle, y_angle, z_angle;
  int x, y, z;
  int sx, sy, sz;
};
void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }


class ProjectionTest : public MarblesTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ProjectionTest, PutsTheBallWhereTheDepthDivisionSays) {
  const ProjectionCase& c = GetParam();
  XAngle = c.x_angle;
  YAngle = c.y_angle;
  ZAngle = c.z_angle;
  SetBalls({{c.x, c.y, c.z}});
  UpdateBalls();
  EXPECT_EQ(Ball[0].sx, c.sx);
  EXPECT_EQ(Ball[0].sy, c.sy);
  EXPECT_EQ(Ball[0].sz, c.sz);
  // The disc's centre pixel lands on the projected point.
  EXPECT_EQ(Differences(Render({{c.sx, c.sy}}), Page(HiddenPageOffs)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectionTest,
    ::testing::Values(
        ProjectionCase{"origin", 0, 0, 0, 0, 0, 0, 160, 120, -1024},
        // FixedDiv(100.0, -1024.0) is -0.09765625; times 256 it is -25: +x lands left.
        ProjectionCase{"plus_x_left", 0, 0, 0, 100, 0, 0, 135, 120, -1024},
        ProjectionCase{"minus_x_right", 0, 0, 0, -100, 0, 0, 185, 120, -1024},
        // -25.25 rounds down to -26, +25.25 down to 25.
        ProjectionCase{"negative_fraction_rounds_down", 0, 0, 0, 101, 0, 0, 134, 120, -1024},
        ProjectionCase{"positive_fraction_rounds_down", 0, 0, 0, 0, 0, -101, 160, 145, -1024},
        // At angle 0 the X step moves the file's z into the screen's vertical...
        ProjectionCase{"plus_z_up", 0, 0, 0, 0, 0, 100, 160, 95, -1024},
        // ... and its y into depth: nearer than the origin.
        ProjectionCase{"plus_y_nearer", 0, 0, 0, 0, 100, 0, 160, 120, -924},
        // A quarter turn about X takes +z away from the viewer (sine[180] is a hair below 1).
        ProjectionCase{"x_quarter_turn", 180, 0, 0, 0, 0, 100, 160, 120, -1124},
        // A quarter turn about Y takes +x toward the viewer.
        ProjectionCase{"y_quarter_turn", 0, 180, 0, 100, 0, 0, 160, 120, -925},
        // A quarter turn about Z takes +x up.
        ProjectionCase{"z_quarter_turn", 0, 0, 180, 100, 0, 0, 160, 95, -1024}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarblesTest, SortsFarToNearAndDrawsNearerBallsOverFartherOnes) {
  // Three balls overlapping on the screen, listed neither far to near nor near to far.
  SetBalls({{0, 200, 0}, {-40, -200, 0}, {20, 0, 10}});
  UpdateBalls();
  ASSERT_EQ(Ball[1].sz, -1224);
  ASSERT_EQ(Ball[2].sz, -1024);
  ASSERT_EQ(Ball[0].sz, -824);
  EXPECT_EQ(SBall[0], 1);
  EXPECT_EQ(SBall[1], 2);
  EXPECT_EQ(SBall[2], 0);

  auto centre = [](int i) { return std::pair<int, int>{Ball[i].sx, Ball[i].sy}; };
  const Screen far_to_near = Render({centre(1), centre(2), centre(0)});
  const Screen near_to_far = Render({centre(0), centre(2), centre(1)});
  ASSERT_GT(Differences(far_to_near, near_to_far.data()), 0) << "the balls must overlap";
  EXPECT_EQ(Differences(far_to_near, Page(HiddenPageOffs)), 0);
}

TEST_F(MarblesTest, CompareBallsOrdersByDepthKey) {
  Ball[0].sz = -900;
  Ball[1].sz = -1000;
  Ball[2].sz = -900;
  const std::int16_t a = 0, b = 1, c = 2;
  EXPECT_EQ(CompareBalls(&b, &a), -1);
  EXPECT_EQ(CompareBalls(&a, &b), 1);
  EXPECT_EQ(CompareBalls(&a, &c), 0);
}

TEST_F(MarblesTest, FrameBoxHoldsTheExtremeCentresAndAgesByOneFrameEachCall) {
  SetBalls({{100, 0, 0}, {-100, 0, 100}});  // centres (135, 120) and (185, 95)
  UpdateBalls();
  EXPECT_EQ((std::array{EraseLeft, EraseTop, EraseRight, EraseBottom}),
            (std::array<std::int16_t, 4>{135, 95, 185, 120}));
  EXPECT_EQ((std::array{EraseLeft1, EraseTop1, EraseRight1, EraseBottom1}),
            (std::array<std::int16_t, 4>{135, 95, 185, 120}));
  EXPECT_EQ((std::array{EraseLeft2, EraseTop2, EraseRight2, EraseBottom2}),
            (std::array<std::int16_t, 4>{0, 0, 0, 0}));

  NumOfBalls = 0;  // an empty frame leaves its box open
  UpdateBalls();
  EXPECT_EQ((std::array{EraseLeft1, EraseTop1, EraseRight1, EraseBottom1}),
            (std::array<std::int16_t, 4>{320, 240, 0, 0}));
  EXPECT_EQ((std::array{EraseLeft2, EraseTop2, EraseRight2, EraseBottom2}),
            (std::array<std::int16_t, 4>{135, 95, 185, 120}));
}

struct EraseCase {
  const char* name;
  std::array<std::int16_t, 4> box2;  // left, top, right, bottom of two frames back
  int left, top, right, bottom;      // the cleared rectangle on the page, ends exclusive
};
void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.name; }


class EraseTest : public MarblesTest, public ::testing::WithParamInterface<EraseCase> {};

// The erase clears the sprites of two frames back and nothing else: not the rest of the
// page, not the other page, not the memory behind the pages.
TEST_P(EraseTest, ClearsTheWidenedBoxOfTwoFramesBackClippedToThePage) {
  const EraseCase& c = GetParam();
  Fill(kPage0, 4 * 65536, 77);
  const unsigned page = HiddenPageOffs;
  ASSERT_EQ(page, kPage1);
  EraseLeft2 = c.box2[0];
  EraseTop2 = c.box2[1];
  EraseRight2 = c.box2[2];
  EraseBottom2 = c.box2[3];
  UpdateBalls();  // no balls: only the erase

  const auto& memory = machine_.vga().memory();
  int wrong = 0;
  for (std::size_t i = 0; i < memory.size(); ++i) {
    bool cleared = false;
    if (i >= 4 * page && i < 4 * page + pc::kScreenPixels) {
      const int x = static_cast<int>((i - 4 * page) % 320), y = static_cast<int>((i - 4 * page) / 320);
      cleared = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
    }
    wrong += memory[i] != (cleared ? 0 : 77);
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EraseTest,
    ::testing::Values(
        EraseCase{"inside", {100, 50, 150, 80}, 88, 38, 166, 96},
        EraseCase{"single_ball", {160, 120, 160, 120}, 148, 108, 176, 136},
        // At program start every box is 0: (-12, -12) to (16, 16), clipped.
        EraseCase{"start_of_program", {0, 0, 0, 0}, 0, 0, 16, 16},
        EraseCase{"bottom_right_corner", {300, 230, 319, 239}, 288, 218, 320, 240},
        EraseCase{"beyond_every_edge", {-40, -40, 400, 300}, 0, 0, 320, 240},
        // A frame without balls leaves (320, 240, 0, 0): its ends lie before its starts.
        EraseCase{"empty_frame", {320, 240, 0, 0}, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Sprites reaching over the edges are cut at the page: nothing wraps into the next row,
// the other page or the memory behind the pages.
TEST_F(MarblesTest, SpritesAtTheEdgesAreClippedToThePage) {
  // At angle 0 sx = 160 - x / 4 and sy = 120 - z / 4.
  SetBalls({{628, 0, 468}, {-624, 0, -464}, {680, 0, 0}, {0, 0, -520}});
  UpdateBalls();
  ASSERT_EQ(Ball[0].sx, 3);
  ASSERT_EQ(Ball[0].sy, 3);
  ASSERT_EQ(Ball[1].sx, 316);
  ASSERT_EQ(Ball[1].sy, 236);
  ASSERT_EQ(Ball[2].sx, -10);  // the centre itself is off the page
  ASSERT_EQ(Ball[3].sy, 250);
  const Screen expected = Render({{3, 3}, {316, 236}, {-10, 120}, {160, 250}});
  EXPECT_EQ(Differences(expected, Page(kPage1)), 0);
  const auto& memory = machine_.vga().memory();
  EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + 4 * kPage1, [](auto b) { return b == 0; }))
      << "page 0 was written";
  EXPECT_TRUE(std::all_of(memory.begin() + 4 * kPage1 + pc::kScreenPixels, memory.end(),
                          [](auto b) { return b == 0; }))
      << "memory behind page 1 was written";
}

TEST_F(MarblesTest, BallsAtOrBehindTheViewerAreNeitherDrawnNorBoxed) {
  // y = 1024 puts the ball in the viewer's plane (d = 0), y = 1500 behind the viewer.
  SetBalls({{0, 1024, 0}, {40, 0, 0}, {-300, 1500, 200}});
  UpdateBalls();
  EXPECT_EQ(Differences(Render({{150, 120}}), Page(HiddenPageOffs)), 0);
  EXPECT_EQ((std::array{EraseLeft, EraseTop, EraseRight, EraseBottom}),
            (std::array<std::int16_t, 4>{150, 120, 150, 120}));
}

// Coordinates far beyond what the show's files hold wrap in the turn and overflow the
// projection; whatever lands where, nothing is written outside the hidden page.
TEST_F(MarblesTest, ExtremeCoordinatesNeverReachBeyondTheHiddenPage) {
  SetBalls({{32767, 32767, 32767}, {-32768, -32768, -32768}, {32767, -32768, 0}, {0, 1023, 0},
            {30000, 1023, -30000}, {-5000, 1000, 5000}, {0, -32768, 1}, {385, 0, 0}});
  Fill(kPage0, 4 * 65536, 77);
  FillPage(kPage1, 0);
  for (int a = 0; a < 720; a += 7) {
    XAngle = static_cast<std::int16_t>(a);
    YAngle = static_cast<std::int16_t>((a * 3) % 720);
    ZAngle = static_cast<std::int16_t>((a * 5) % 720);
    UpdateBalls();
  }
  const auto& memory = machine_.vga().memory();
  auto untouched = [](auto from, auto to) { return std::all_of(from, to, [](auto b) { return b == 77; }); };
  EXPECT_TRUE(untouched(memory.begin(), memory.begin() + 4 * kPage1));
  EXPECT_TRUE(untouched(memory.begin() + 4 * kPage1 + pc::kScreenPixels, memory.end()));
}

// Frames of a moving object, flipped as the show does: each page holds its own frame's
// balls only, on black, and an empty object clears both pages within two frames.
TEST_F(MarblesTest, EveryPageShowsOnlyItsOwnFrame) {
  SetBalls({{0, 0, 0}, {200, 0, 100}, {-150, 50, -200}});
  std::vector<Screen> drawn;
  for (int frame = 0; frame < 8; ++frame) {
    if (frame == 6) NumOfBalls = 0;
    XAngle = static_cast<std::int16_t>(40 * frame);
    YAngle = static_cast<std::int16_t>(30 * frame);
    const unsigned page = HiddenPageOffs;
    UpdateBalls();
    std::vector<std::pair<int, int>> centres;
    for (int k = 0; k < NumOfBalls; ++k) centres.push_back({Ball[SBall[k]].sx, Ball[SBall[k]].sy});
    EXPECT_EQ(Differences(Render(centres), Page(page)), 0) << "frame " << frame;
    x_page_flip(0, 0);
  }
  EXPECT_EQ(Differences(Render({}), Page(kPage0)), 0);
  EXPECT_EQ(Differences(Render({}), Page(kPage1)), 0);
}

}  // namespace
}  // namespace marbles_test
