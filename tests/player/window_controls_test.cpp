// The player's controls in a real window on a private X server, as a user of video players
// expects them: exact round trips, Space, K and a click, Escape in order, the credits' own
// Enter, speed, fill, and the time bar with its seeks.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/base/time_span.h"
#include "host/player/time_bar.h"
#include "host/run/run_setup.h"
#include "parts/show_parts.h"
#include "tests/player/player_fixture.h"
#include "tests/player/player_window.h"
#include "tests/support/busy_machine.h"
#include "tests/support/support.h"
#include "tests/window/x_harness.h"

namespace {

using namespace window_harness;
using player_test::ReadShowLog;
using player_test::ShowLine;
using std::chrono::seconds;

const std::filesystem::path kRetrace = RETRACE_PLAYER;
const std::filesystem::path kEcho = WINDOW_PICTURE;  // echoes each key it reads as "key N"

class PlayerControls : public player_test::PlayerWindowTest<PlayerControls> {
 protected:
  // Every line of the log is its part's unbroken headless run's line of that frame.
  static void ExpectUnbroken(const std::vector<ShowLine>& lines, const std::string& part) {
    const auto& unbroken = player_test::UnbrokenLog(part);
    for (const ShowLine& l : lines) {
      ASSERT_LT(l.row.frame, static_cast<std::int64_t>(unbroken.size()));
      const auto& want = unbroken[static_cast<std::size_t>(l.row.frame)];
      ASSERT_EQ(l.row.retrace, want.retrace) << "frame " << l.row.frame;
      ASSERT_EQ(l.row.pixels, want.pixels) << "frame " << l.row.frame;
      ASSERT_EQ(l.row.dac, want.dac) << "frame " << l.row.frame;
    }
  }
};

// The picture's part of a window screenshot: the box holding every pixel that is not black.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};
Box LitBox(const RgbImage& shot) {
  int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.pixels[static_cast<std::size_t>(y * shot.width + x)] != 0) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  return x1 < 0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// A screenshot as a PPM file, when RETRACE_TEST_SCREENSHOTS names a folder for them.
void KeepScreenshot(const RgbImage& shot, const std::string& name) {
  const char* folder = std::getenv("RETRACE_TEST_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') return;
  std::string ppm = "P6\n" + std::to_string(shot.width) + " " + std::to_string(shot.height) + "\n255\n";
  for (const std::uint32_t p : shot.pixels) {
    ppm.push_back(static_cast<char>(p >> 16));
    ppm.push_back(static_cast<char>(p >> 8));
    ppm.push_back(static_cast<char>(p));
  }
  test_support::WriteFile(std::filesystem::path(folder) / (name + ".ppm"), ppm);
}

// Waits until `holds` is true of a screenshot of the window; the last one taken.
template <typename Holds>
RgbImage ShotWhen(Display* display, Window window, Holds holds, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  RgbImage shot = Screenshot(display, window);
  while (!holds(shot) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    shot = Screenshot(display, window);
  }
  return shot;
}

// Paused, Right, Left, Right, Left show the same two frames each time, five seconds (300
// retraces) apart, and "." after the last seek shows the target's next frame.
TEST_F(PlayerControls, RoundTripsWhilePausedShowTheSameTwoFrames) {
  ASSERT_FALSE(player_test::UnbrokenLog("facets").empty());
  // On a busy machine, with the player at the lower priority.
  test_support::BusyMachine busy;
  auto child = Launch("/usr/bin/nice", {"-n", std::to_string(test_support::BusyRunNice()), kRetrace.string(), "--scale",
                                        "1", "--frame-log", (work_ / "show.tsv").string(), "--start", "facets@0:12.9",
                                        "facets"});
  const auto window = FindWindow(display(), "Retrace: facets (1/1)", seconds(60));
  ASSERT_TRUE(window) << Stderr();
  SendKey(display(), *window, XK_p, 0);
  ASSERT_TRUE(FindWindow(display(), "Retrace: facets (1/1), paused", seconds(60))) << Stderr();
  SendQuickKeys(display(), *window, {XK_Right, XK_Left, XK_Right, XK_Left, XK_period, XK_q});
  const auto status = child->Wait(seconds(60));
  ASSERT_TRUE(status) << "still running after Q";
  ASSERT_EQ(*status, 0) << Stderr();

  const auto lines = ReadShowLog(work_ / "show.tsv");
  ASSERT_GE(lines.size(), 6u);
  ExpectUnbroken(lines, "facets");
  // The first frame is the first at or after 12.9 s.
  EXPECT_EQ(lines.front().row.frame, player_test::RowFrom("facets", *host::ParseTime("12.9"))->frame);
  const ShowLine* last = &lines[lines.size() - 5];
  EXPECT_EQ(last[0].row.frame, last[2].row.frame);
  EXPECT_EQ(last[1].row.frame, last[3].row.frame);
  EXPECT_EQ(last[0].row.retrace - last[1].row.retrace, 300);
  EXPECT_EQ(last[4].row.frame, last[3].row.frame + 1);
}

// 0 to 9 go to that tenth of the show, End to its last frame, where the show stands.
TEST_F(PlayerControls, DigitsGoToTenthsAndEndToTheLastFrame) {
  const auto& facets = player_test::UnbrokenLog("facets");
  ASSERT_FALSE(facets.empty());
  auto child = Launch(kRetrace, {"--scale", "1", "--frame-log", (work_ / "show.tsv").string(), "facets"});
  const auto window = FindWindow(display(), "Retrace: facets (1/1)", seconds(60));
  ASSERT_TRUE(window) << Stderr();
  SendQuickKeys(display(), *window, {XK_5, XK_End});
  ASSERT_TRUE(FindWindow(display(), "Retrace: facets (1/1), paused", seconds(60))) << Stderr();
  SendQuickKeys(display(), *window, {XK_0, XK_q});
  ASSERT_EQ(child->Wait(seconds(60)), 0) << Stderr();
  const auto lines = ReadShowLog(work_ / "show.tsv");
  ASSERT_GE(lines.size(), 3u);
  ExpectUnbroken(lines, "facets");
  const std::int64_t retraces = facets.back().retrace + 1;
  const ShowLine* last = &lines[lines.size() - 3];
  // The tenth: where it was played from, the first frame at or after half the length.
  EXPECT_GE(last[0].row.retrace, retraces / 2);
  EXPECT_LT(last[0].row.retrace, retraces / 2 + 60) << "played on for a second past the tenth";
  EXPECT_EQ(last[1].row.frame, facets.back().frame);
  EXPECT_EQ(last[2].row.frame, facets.front().frame);
}

// Space, K and a click pause and resume; none reaches the program, which reads the next
// key it is given. F, F11 and a double click ask for full screen; Escape closes the help
// first, then leaves full screen, then quits.
TEST_F(PlayerControls, SpaceKAndAClickPauseAndEscapeClosesWhatIsOpenFirst) {
  WatchRootMessages(display());
  auto child = Launch(kEcho, {"--scale", "2"});
  ASSERT_EQ(child->ReadLine(seconds(60)), "ready") << Stderr();
  const auto window = FindWindow(display(), "window-picture", seconds(30));
  ASSERT_TRUE(window);
  for (const KeySym key : {XK_space, XK_k}) {
    SendKey(display(), *window, key, 0);
    ASSERT_TRUE(FindWindow(display(), "window-picture, paused", seconds(30))) << key;
    SendKey(display(), *window, key, 0);
    ASSERT_TRUE(FindWindow(display(), "window-picture", seconds(30))) << key;
  }
  SendClick(display(), *window, 320, 100);
  ASSERT_TRUE(FindWindow(display(), "window-picture, paused", seconds(30)));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // not a double click
  SendClick(display(), *window, 320, 100);
  ASSERT_TRUE(FindWindow(display(), "window-picture", seconds(30)));
  SendKey(display(), *window, XK_x, 0);
  EXPECT_EQ(child->ReadLine(seconds(30)), "key 120");

  // A double click: full screen, playing as before.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  SendClick(display(), *window, 320, 100);
  SendClick(display(), *window, 320, 100);
  EXPECT_EQ(NextFullscreenRequest(display(), *window, seconds(10)), 1);
  EXPECT_TRUE(FindWindow(display(), "window-picture", seconds(10)));
  SendKey(display(), *window, XK_F11, 0);
  EXPECT_EQ(NextFullscreenRequest(display(), *window, seconds(10)), 0);
  SendKey(display(), *window, XK_f, 0);
  EXPECT_EQ(NextFullscreenRequest(display(), *window, seconds(10)), 1);

  SendKey(display(), *window, XK_F1, 0);
  SendKey(display(), *window, XK_Escape, 0);  // closes the help
  EXPECT_EQ(NextFullscreenRequest(display(), *window, seconds(1)), std::nullopt);
  SendKey(display(), *window, XK_Escape, 0);  // leaves full screen
  EXPECT_EQ(NextFullscreenRequest(display(), *window, seconds(10)), 0);
  EXPECT_FALSE(child->Wait(std::chrono::milliseconds(500))) << "Escape quit before leaving full screen";
  SendKey(display(), *window, XK_Escape, 0);
  EXPECT_EQ(child->Wait(seconds(30)), 0) << Stderr();
}

// Enter is the program's: during the credits it ends them, and the show with them.
TEST_F(PlayerControls, EnterDuringTheCreditsEndsThem) {
  const parts::Part* epilogue = parts::FindPart("epilogue");
  ASSERT_NE(epilogue, nullptr);
  auto child = Launch(kRetrace, {"--scale", "1", "--frame-log", (work_ / "show.tsv").string(), "--start",
                                 "epilogue@0:05", "epilogue"});
  const auto window = FindWindow(display(), "Retrace: epilogue (1/1)", seconds(60));
  ASSERT_TRUE(window) << Stderr();
  SendKey(display(), *window, XK_Return, 0);
  const auto status = child->Wait(seconds(60));
  ASSERT_TRUE(status) << "the credits went on after Enter";
  EXPECT_EQ(*status, 0) << Stderr();
  const auto lines = ReadShowLog(work_ / "show.tsv");
  ASSERT_FALSE(lines.empty());
  // Ended by the key, long before the text runs out.
  EXPECT_LT(pc::RetraceStart(lines.back().row.retrace), host::PartLength(*epilogue) - 30 * pc::kTicksPerSecond);
}

// At 2x the display time runs twice as fast as the real clock (and at 1x as fast), and
// every frame is still the headless run's. The log comes through a pipe, line by line,
// timed as it arrives.
TEST_F(PlayerControls, AtTwiceTheSpeedTwiceTheFramesARealSecond) {
  ASSERT_FALSE(player_test::UnbrokenLog("nebula").empty());
  auto child = Launch(kRetrace, {"--scale", "1", "--frame-log", "-", "nebula"});
  ASSERT_TRUE(child->ReadLine(seconds(60))) << Stderr();  // the header
  const auto window = FindWindow(display(), "Retrace: nebula (1/1)", seconds(60));
  ASSERT_TRUE(window) << Stderr();
  struct Arrival {
    Clock::time_point at;
    ShowLine line;
  };
  std::vector<ShowLine> all;
  // Display seconds a real second over `span`, after `settle` for the speed to take.
  const auto rate = [&](std::chrono::milliseconds settle, std::chrono::milliseconds span) {
    std::vector<Arrival> arrivals;
    const auto begin = Clock::now() + settle, end = begin + span;
    while (Clock::now() < end) {
      const auto text = child->ReadLine(std::chrono::milliseconds(200));
      if (!text) continue;
      ShowLine l;
      EXPECT_TRUE(player_test::ParseShowLine(*text, &l)) << *text;
      all.push_back(l);
      if (Clock::now() >= begin) arrivals.push_back({Clock::now(), l});
    }
    if (arrivals.size() < 2) return 0.0;
    const double real = std::chrono::duration<double>(arrivals.back().at - arrivals.front().at).count();
    const double shown = static_cast<double>(arrivals.back().line.time_us - arrivals.front().line.time_us) / 1e6;
    return shown / real;
  };
  const double normal = rate(std::chrono::milliseconds(300), std::chrono::milliseconds(2500));
  SendKey(display(), *window, XK_bracketright, 0);
  const double twice = rate(std::chrono::milliseconds(500), std::chrono::milliseconds(3000));
  EXPECT_TRUE(FindWindow(display(), "Retrace: nebula (1/1), 2x", seconds(10)));
  SendKey(display(), *window, XK_q, 0);
  while (child->ReadLine(std::chrono::milliseconds(500))) {
  }
  EXPECT_EQ(child->Wait(seconds(30)), 0) << Stderr();
  EXPECT_NEAR(normal, 1.0, 0.25);
  EXPECT_NEAR(twice, 2.0, 0.4);
  EXPECT_NEAR(twice / normal, 2.0, 0.4);
  ExpectUnbroken(all, "nebula");
}

// --scale fill: in a 1000 x 400 window the picture is the largest 4:3 that fits, 533 x
// 400, centred; Z goes back to the largest whole scale, 320 x 240.
TEST_F(PlayerControls, FillShowsTheLargestFourByThreePicture) {
  auto child = Launch(kEcho, {"--scale", "fill"});
  ASSERT_EQ(child->ReadLine(seconds(60)), "ready") << Stderr();
  const auto window = FindWindow(display(), "window-picture", seconds(30));
  ASSERT_TRUE(window);
  Resize(display(), *window, 1000, 400);
  const RgbImage filled =
      ShotWhen(display(), *window, [](const RgbImage& s) { return LitBox(s).height == 400; }, seconds(10));
  KeepScreenshot(filled, "fill-1000x400");
  auto box = LitBox(filled);
  EXPECT_NEAR(box.width, 533, 1);
  EXPECT_EQ(box.height, 400);
  EXPECT_NEAR(box.x, 233, 1);
  SendKey(display(), *window, XK_z, 0);
  box = LitBox(ShotWhen(display(), *window, [](const RgbImage& s) { return LitBox(s).height == 240; }, seconds(10)));
  EXPECT_EQ(box.width, 320);
  EXPECT_EQ(box.height, 240);
  EXPECT_EQ(box.x, 340);
  SendKey(display(), *window, XK_q, 0);
  EXPECT_EQ(child->Wait(seconds(30)), 0) << Stderr();
}

// Moving the mouse shows the time bar over the bottom of the picture, at scale 1 as at 3:
// a darkened band with white text; a few seconds later it is gone.
TEST_F(PlayerControls, TheTimeBarShowsOnAMoveAndHides) {
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    auto child = Launch(kEcho, {"--scale", std::to_string(scale)});
    ASSERT_EQ(child->ReadLine(seconds(60)), "ready") << Stderr();
    const auto window = FindWindow(display(), "window-picture", seconds(30));
    ASSERT_TRUE(window);
    const int bottom = 240 * scale - 1;
    const auto at = [&](const RgbImage& s, int x, int y) { return s.pixels[static_cast<std::size_t>(y * s.width + x)]; };
    const auto white_in_bar = [&](const RgbImage& s) {
      int white = 0;
      for (int y = host::player::kTimeBarTop * scale; y <= bottom; ++y)
        for (int x = 0; x < s.width; ++x) white += at(s, x, y) == 0xffffffu;
      return white;
    };
    // The window may open under the mouse, which shows the bar at once: it hides first.
    const RgbImage before = ShotWhen(
        display(), *window, [&](const RgbImage& s) { return !s.pixels.empty() && white_in_bar(s) == 0; }, seconds(10));
    ASSERT_EQ(white_in_bar(before), 0);
    SendPointer(display(), *window, Pointer::kMove, 50 * scale, 50 * scale);
    const RgbImage with_bar =
        ShotWhen(display(), *window, [&](const RgbImage& s) { return white_in_bar(s) > 0; }, seconds(10));
    KeepScreenshot(with_bar, "time-bar-x" + std::to_string(scale));
    EXPECT_GT(white_in_bar(with_bar), 40 * scale * scale) << "no time on the bar";
    // The band lets a quarter of the picture through.
    EXPECT_EQ(at(with_bar, 1, bottom), (at(before, 1, bottom) >> 2) & 0x3f3f3f);
    EXPECT_EQ(at(with_bar, 1, 100 * scale), at(before, 1, 100 * scale)) << "above the band the picture is untouched";
    const RgbImage after =
        ShotWhen(display(), *window, [&](const RgbImage& s) { return white_in_bar(s) == 0; }, seconds(10));
    EXPECT_EQ(at(after, 1, bottom), at(before, 1, bottom)) << "the bar did not hide";
    if (std::getenv("RETRACE_TEST_SCREENSHOTS")) {
      SendKey(display(), *window, XK_F1, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      KeepScreenshot(Screenshot(display(), *window), "help-x" + std::to_string(scale));
    }
    SendKey(display(), *window, XK_q, 0);
    EXPECT_EQ(child->Wait(seconds(30)), 0) << Stderr();
  }
}

// A click on the time bar seeks to that share of the show, a drag on to each moment it
// passes (the picture shows each), and the show stands while the button is held.
TEST_F(PlayerControls, AClickOrADragOnTheTimeBarSeeks) {
  const auto& facets = player_test::UnbrokenLog("facets");
  ASSERT_FALSE(facets.empty());
  auto child = Launch(kRetrace, {"--scale", "1", "--frame-log", (work_ / "show.tsv").string(), "facets"});
  const auto window = FindWindow(display(), "Retrace: facets (1/1)", seconds(60));
  ASSERT_TRUE(window) << Stderr();
  SendKey(display(), *window, XK_p, 0);
  ASSERT_TRUE(FindWindow(display(), "Retrace: facets (1/1), paused", seconds(60))) << Stderr();
  // The bar shows with the move; a button is pressed where the mouse is.
  const int y = host::player::kTimeBarTop + 8;
  SendPointer(display(), *window, Pointer::kMove, 160, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Apart, so that the player takes each move (of moves in a row it takes the last).
  for (const auto& [what, x] : {std::pair{Pointer::kPress, 160}, {Pointer::kDrag, 200}, {Pointer::kDrag, 240},
                               {Pointer::kRelease, 240}}) {
    SendPointer(display(), *window, what, x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(FindWindow(display(), "Retrace: facets (1/1), paused", seconds(10)));
  SendKey(display(), *window, XK_q, 0);
  ASSERT_EQ(child->Wait(seconds(60)), 0) << Stderr();

  const auto lines = ReadShowLog(work_ / "show.tsv");
  ASSERT_GE(lines.size(), 4u);
  ExpectUnbroken(lines, "facets");
  const std::int64_t retraces = facets.back().retrace + 1;
  const auto frame_at = [&](int x) {
    const auto target = static_cast<std::int64_t>(host::player::TimeBarFraction(x) * static_cast<double>(retraces) + 0.5);
    return player_test::RowFrom("facets", pc::RetraceStart(target))->frame;
  };
  const ShowLine* last = &lines[lines.size() - 3];
  EXPECT_EQ(last[0].row.frame, frame_at(160));
  EXPECT_EQ(last[1].row.frame, frame_at(200));
  EXPECT_EQ(last[2].row.frame, frame_at(240));
}

}  // namespace
