// The player in a real window on a private X server: one window from the first part to
// the last, full screen held across parts, the controls' keys kept from the program and
// every other key passed on, the title, and screenshots.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/support.h"
#include "tests/window/x_harness.h"
#include "tests/window/x_server_test.h"

namespace {

using namespace window_harness;
using std::chrono::seconds;

const std::filesystem::path kRetrace = RETRACE_PLAYER;
const std::filesystem::path kEcho = WINDOW_PICTURE;  // echoes each key it reads as "key N"

class PlayerWindow : public XServerTest<PlayerWindow> {
 protected:
  std::unique_ptr<Child> Launch(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    return std::make_unique<Child>(exe, args, DisplayEnvironment(), work_ / "stderr.txt");
  }
  std::string Stderr() const { return test_support::ReadFile(work_ / "stderr.txt"); }

  test_support::TempDir work_;
};

TEST_F(PlayerWindow, OneWindowInFullScreenFromTheFirstPartToTheLast) {
  // The last second and a half of curtain, then nebula. The private server has no window
  // manager: the test sees the window's requests to it.
  WatchRootMessages(display());
  auto child = Launch(kRetrace, {"--fullscreen", "--start", "curtain@13", "curtain", "nebula"});
  const auto first = FindWindow(display(), "Retrace: curtain (1/2)", seconds(20));
  ASSERT_TRUE(first) << Stderr();
  EXPECT_TRUE(HasFullscreenState(display(), *first) || NextFullscreenRequest(display(), *first, seconds(5)) == 1);
  const auto second = FindWindow(display(), "Retrace: nebula (2/2)", seconds(20));
  ASSERT_TRUE(second) << Stderr();
  EXPECT_EQ(*second, *first);
  // Nothing asked to leave full screen on the way.
  EXPECT_EQ(NextFullscreenRequest(display(), *second, seconds(1)), std::nullopt);
  // Paused, the title says so.
  SendKey(display(), *second, XK_p, 0);
  EXPECT_TRUE(FindWindow(display(), "Retrace: nebula (2/2), paused", seconds(10)));
  SendKey(display(), *second, XK_q, 0);
  const auto status = child->Wait(seconds(10));
  ASSERT_TRUE(status) << "still running after Q";
  EXPECT_EQ(*status, 0) << Stderr();
}

TEST_F(PlayerWindow, ControlKeysNeverReachTheProgramAndOtherKeysDo) {
  auto child = Launch(kEcho, {"--scale", "1"});
  ASSERT_EQ(child->ReadLine(seconds(20)), "ready") << Stderr();
  const auto window = FindWindow(display(), "window-picture", seconds(10));
  ASSERT_TRUE(window);
  // Every control but quit and the screenshot (which says where it went), then a key
  // that is the program's: it is the first the program reads.
  // The steps pause; the last P plays on, so that the program reads its key. Restarting
  // (Home) starts the program again, which says "ready" again.
  for (const KeySym key : {XK_p, XK_p, XK_period, XK_comma, XK_Right, XK_Left, XK_Up, XK_Down, XK_Next, XK_Prior,
                           XK_Home, XK_i, XK_i, XK_F1, XK_F1, XK_Pause, XK_Pause, XK_p})
    SendKey(display(), *window, key, 0);
  SendKey(display(), *window, XK_x, 0);
  std::optional<std::string> line;
  do {
    line = child->ReadLine(seconds(10));
  } while (line == "ready");
  EXPECT_EQ(line, "key 120");
  // The program's keys that look like controls with Ctrl held stay the program's.
  SendKey(display(), *window, XK_p, kControl);
  EXPECT_EQ(child->ReadLine(seconds(10)), "key 16");
  SendKey(display(), *window, XK_Escape, 0);
  const auto status = child->Wait(seconds(10));
  ASSERT_TRUE(status) << "still running after Escape";
  EXPECT_EQ(*status, 0) << Stderr();
}

TEST_F(PlayerWindow, ScreenshotWritesTheShownFrameAndSaysWhere) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(work_.path());
  auto child = Launch(kEcho, {"--scale", "2", "--frames", (work_ / "frames").string()});
  std::filesystem::current_path(here);
  ASSERT_EQ(child->ReadLine(seconds(20)), "ready") << Stderr();
  const auto window = FindWindow(display(), "window-picture", seconds(10));
  ASSERT_TRUE(window);
  SendKey(display(), *window, XK_p, 0);  // paused: the shown frame is the last captured
  ASSERT_TRUE(FindWindow(display(), "window-picture, paused", seconds(10)));
  SendKey(display(), *window, XK_F12, 0);
  const auto said = child->ReadLine(seconds(10));
  ASSERT_TRUE(said);
  const std::string prefix = "window-picture: screenshot ";
  ASSERT_EQ(said->rfind(prefix, 0), 0u) << *said;
  const std::filesystem::path shot = said->substr(prefix.size());
  EXPECT_EQ(shot.parent_path(), work_.path());
  std::filesystem::path big = shot;
  big.replace_filename(shot.stem().string() + "-x2.png");
  EXPECT_TRUE(std::filesystem::exists(big));
  // The newest capture is the frame on show.
  std::vector<std::filesystem::path> frames;
  for (const auto& e : std::filesystem::directory_iterator(work_ / "frames")) frames.push_back(e.path());
  std::sort(frames.begin(), frames.end());
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(test_support::ReadFile(shot), test_support::ReadFile(frames.back()));
  SendKey(display(), *window, XK_q, 0);
  EXPECT_EQ(child->Wait(seconds(10)), 0);
}

}  // namespace
