// The window backend seen from outside: a test program draws a known picture in a real
// window on a private X server; the window's pixels must be the captured frame, scaled
// by a whole number and centred, exactly. Keys typed into the window reach the program,
// and closing the window ends it with status 0.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "host/base/stop_signals.h"
#include "host/window/display_loss.h"
#include "tests/support/support.h"
#include "tests/window/x_harness.h"
#include "tests/window/x_server_test.h"

// Key symbols only: plain numbers, none of Xlib's macros.
#include <X11/keysym.h>

namespace {

using namespace window_harness;
using std::chrono::seconds;

const std::filesystem::path kProgram = WINDOW_PICTURE;
const std::string kTitle = "window-picture";

struct Place {
  int x, y, scale;
};

// The window a picture of `frame` placed at `place` should look like: black around it.
RgbImage Expected(const test_support::IndexedImage& frame, int width, int height, Place place) {
  RgbImage image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int fx = (x - place.x) / place.scale, fy = (y - place.y) / place.scale;
      if (x < place.x || y < place.y || fx >= frame.width || fy >= frame.height) continue;
      const std::uint8_t* rgb = &frame.palette[3 * frame.pixels[fy * frame.width + fx]];
      image.pixels[y * width + x] = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
  }
  return image;
}

// Empty when equal, else where and how the two first differ.
std::string Difference(const RgbImage& shown, const RgbImage& expected) {
  std::ostringstream out;
  if (shown.width != expected.width || shown.height != expected.height) {
    out << "window is " << shown.width << "x" << shown.height << ", expected " << expected.width
        << "x" << expected.height;
    return out.str();
  }
  for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
    if (shown.pixels[i] != expected.pixels[i]) {
      out << std::hex << "pixel (" << std::dec << i % shown.width << ", " << i / shown.width
          << ") is " << std::hex << shown.pixels[i] << ", expected " << expected.pixels[i];
      return out.str();
    }
  }
  return {};
}

std::uint32_t ExpectedAt(const RgbImage& image, int x, int y) { return image.pixels[y * image.width + x]; }

// The last frame written completely: the newest file may still be in the making.
test_support::IndexedImage SettledFrame(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> frames;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) frames.push_back(entry.path());
  std::sort(frames.begin(), frames.end());
  if (frames.size() < 2) {
    ADD_FAILURE() << "no frames written to " << dir;
    return {};
  }
  return test_support::ReadIndexedPng(frames[frames.size() - 2]);
}

class WindowTest : public XServerTest<WindowTest> {
 protected:
  // Starts the program with `args` (and `environment` besides the display's) and waits
  // until its final picture is up in its window.
  void Start(std::vector<std::string> args, std::map<std::string, std::string> environment = {}) {
    args.insert(args.end(), {"--frames", frames_dir_.path().string()});
    environment.merge(DisplayEnvironment());
    child_ = std::make_unique<Child>(kProgram, args, environment, stderr_path());
    const auto ready = child_->ReadLine(seconds(20));
    ASSERT_EQ(ready, "ready") << Stderr();
    const auto found = FindWindow(display(), kTitle, seconds(10));
    ASSERT_TRUE(found) << "no window titled " << kTitle;
    window_ = *found;
  }

  // Waits (a few seconds at most) for the window to show the settled frame at `place`.
  void ExpectPicture(int width, int height, Place place) {
    const RgbImage expected = Expected(SettledFrame(frames_dir_.path()), width, height, place);
    // The capture itself shows the final palette, so the comparison means something:
    // bar 0 is pure red, bar 7 the darkest grey-blue (1, 2, 3).
    ASSERT_EQ(ExpectedAt(expected, place.x + 10 * place.scale, place.y), 0xFF0000u);
    ASSERT_EQ(ExpectedAt(expected, place.x + 150 * place.scale, place.y + 60 * place.scale), 0x04080Cu);
    ExpectShown(expected);
  }

  void ExpectBlack() {
    const WindowSize size = SizeOf(display(), window_);
    ExpectShown({size.width, size.height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(size.width) * size.height)});
  }

  // Waits (a few seconds at most) for the window's pixels to be `expected`.
  void ExpectShown(const RgbImage& expected) {
    std::string difference;
    const auto deadline = Clock::now() + seconds(5);
    do {
      difference = Difference(Screenshot(display(), window_), expected);
      if (difference.empty()) return;
      std::this_thread::sleep_for(milliseconds(50));
    } while (Clock::now() < deadline);
    FAIL() << difference;
  }

  void ExpectClosesWithStatus0() {
    SendDeleteWindow(display(), window_);
    const auto status = child_->Wait(seconds(5));
    ASSERT_TRUE(status) << "still running after the close request";
    EXPECT_EQ(*status, 0) << Stderr();
  }

  std::filesystem::path stderr_path() const { return work_dir_ / "stderr.txt"; }
  std::string Stderr() const { return test_support::ReadFile(stderr_path()); }

  test_support::TempDir work_dir_;
  test_support::TempDir frames_dir_;
  std::unique_ptr<Child> child_;
  Window window_ = 0;
};


// How the window draws: straight into its own pixels, as it does without a GPU (as here,
// on Xvfb), or through a renderer asked for by name.
const std::map<std::string, std::string> kOwnPixels = {};
const std::map<std::string, std::string> kRenderer = {{"SDL_RENDER_DRIVER", "opengl"}};

struct SizeCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> environment;
  int width, height;
  Place place;
  const char* note;  // a line expected on standard error, or null for none
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class WindowSizeTest : public WindowTest, public testing::WithParamInterface<SizeCase> {};

// The screen is 1280 x 1024: scale 4 fits it (1280 x 960).
INSTANTIATE_TEST_SUITE_P(
    Options, WindowSizeTest,
    testing::Values(
        SizeCase{"Scale2", {"--scale", "2"}, kOwnPixels, 640, 480, {0, 0, 2}, nullptr},
        SizeCase{"Scale2ThroughARenderer", {"--scale", "2"}, kRenderer, 640, 480, {0, 0, 2}, nullptr},
        SizeCase{"LargestThatFits", {}, kOwnPixels, 1280, 960, {0, 0, 4}, nullptr},
        SizeCase{"Scale5ReducedToFit", {"--scale", "5"}, kOwnPixels, 1280, 960, {0, 0, 4},
                 "window-picture: --scale 5 (1600 x 1200) does not fit the screen's usable area (1280 x 1024): "
                 "using scale 4\n"},
        SizeCase{"Scale16ReducedToFit", {"--scale", "16"}, kOwnPixels, 1280, 960, {0, 0, 4},
                 "window-picture: --scale 16 (5120 x 3840) does not fit the screen's usable area (1280 x 1024): "
                 "using scale 4\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(WindowSizeTest, ShowsTheCapturedFrameScaledThenClosesWithStatus0) {
  const SizeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(c.args, c.environment));
  ASSERT_NO_FATAL_FAILURE(ExpectPicture(c.width, c.height, c.place));
  ExpectClosesWithStatus0();
  // Only the note: the window system's libraries may add lines of their own.
  const std::string err = Stderr();
  if (c.note) {
    EXPECT_NE(err.find(c.note), std::string::npos) << err;
  } else {
    EXPECT_EQ(err.find("--scale"), std::string::npos) << err;
  }
}

class WindowDrawingTest : public WindowTest,
                          public testing::WithParamInterface<std::map<std::string, std::string>> {};

INSTANTIATE_TEST_SUITE_P(Ways, WindowDrawingTest, testing::Values(kOwnPixels, kRenderer),
                         [](const auto& info) { return info.param.empty() ? "OwnPixels" : "Renderer"; });

// A program showing the same picture frame after frame draws nothing after the first; a
// change (text mode turns the window black) is drawn.
TEST_P(WindowDrawingTest, AHeldPictureIsNotDrawnAgain) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "2"}, GetParam()));
  DrawWatch draws(display(), window_);
  if (!draws) GTEST_SKIP() << "no DAMAGE extension to see the drawing by (libxdamage-dev, or the server's)";
  ASSERT_NO_FATAL_FAILURE(ExpectPicture(640, 480, {0, 0, 2}));
  draws.TakeDrawn();
  std::this_thread::sleep_for(seconds(1));  // some sixty frames of the same picture
  EXPECT_FALSE(draws.TakeDrawn());
  SendKey(display(), window_, XK_t, 0);
  ASSERT_EQ(child_->ReadLine(seconds(5)), "key 116");
  ASSERT_EQ(child_->ReadLine(seconds(5)), "text");
  ExpectBlack();
  EXPECT_TRUE(draws.TakeDrawn());
  ExpectClosesWithStatus0();
}

// A few pixels changed on a shown picture reach the window, each where it belongs.
TEST_P(WindowDrawingTest, AFewChangedPixelsAreDrawnWhereTheyBelong) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "2"}, GetParam()));
  ASSERT_NO_FATAL_FAILURE(ExpectPicture(640, 480, {0, 0, 2}));
  SendKey(display(), window_, XK_d, 0);
  ASSERT_EQ(child_->ReadLine(seconds(5)), "key 100");
  ASSERT_EQ(child_->ReadLine(seconds(5)), "dots");
  std::this_thread::sleep_for(milliseconds(200));  // frames with the dots are captured
  ASSERT_NO_FATAL_FAILURE(ExpectPicture(640, 480, {0, 0, 2}));
  ExpectClosesWithStatus0();
}

// Hundreds of full-screen toggles (with no window manager to answer them) and key
// presses waiting at once must not keep Ctrl-C from ending the program.
TEST_P(WindowDrawingTest, CtrlCEndsTheProgramUnderAFloodOfEvents) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}, GetParam()));
  for (int i = 0; i < 300; ++i) {
    SendKey(display(), window_, XK_Return, kAlt);
    SendKey(display(), window_, XK_x, 0);
  }
  kill(child_->pid(), SIGINT);
  const auto status = child_->Wait(seconds(3));
  ASSERT_TRUE(status) << "still running three seconds after Ctrl-C";
  EXPECT_EQ(*status, host::kInterruptedStatus) << Stderr();
}

TEST_F(WindowTest, ResizedWindowKeepsTheLargestWholeScaleCentred) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "2"}));
  struct NewSize {
    int width, height;
    Place place;
  };
  for (const NewSize r : {NewSize{1000, 800, {20, 40, 3}}, NewSize{700, 600, {30, 60, 2}},
                          NewSize{401, 300, {40, 30, 1}}, NewSize{1280, 1024, {0, 32, 4}}}) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height);
    Resize(display(), window_, r.width, r.height);
    ASSERT_NO_FATAL_FAILURE(ExpectPicture(r.width, r.height, r.place));
  }
  ExpectClosesWithStatus0();
}

// Any size works, down to a single pixel, while the picture changes every frame (a
// picture larger than the window must not reach the window system as a rectangle outside
// it): the run goes on, and its frame log is whole when the window is closed.
TEST_F(WindowTest, AOnePixelWindowPlaysOn) {
  const auto log = work_dir_ / "frames.tsv";
  auto environment = DisplayEnvironment();
  child_ = std::make_unique<Child>(test_support::ShowPath("nebula"),
                                   std::vector<std::string>{"--scale", "2", "--frame-log", log.string()}, environment,
                                   stderr_path());
  const auto found = FindWindow(display(), "nebula", seconds(20));
  ASSERT_TRUE(found) << Stderr();
  window_ = *found;
  for (const int size : {1, 2, 1}) {
    Resize(display(), window_, size, size);
    std::this_thread::sleep_for(milliseconds(400));
    ASSERT_FALSE(child_->Wait(milliseconds(0))) << "ended at " << size << " x " << size << ": " << Stderr();
  }
  Resize(display(), window_, 640, 480);
  std::this_thread::sleep_for(milliseconds(300));
  ExpectClosesWithStatus0();
  EXPECT_GT(test_support::ReadFrameLog(log).size(), 30u);
}

// A window placed so that its frame would stick out above the screen moves down until
// the title bar is on it. The test plays the window manager: it tells the window its frame
// (30 pixels above it) and places it 10 pixels from the top; the window then asks to have
// its frame at the top of the screen, which without a real frame puts the window there.
TEST_F(WindowTest, TheTitleBarIsKeptOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  SetFrameExtents(display(), window_, 2, 2, 30, 2);
  std::this_thread::sleep_for(milliseconds(100));
  Move(display(), window_, 200, 10);
  const auto deadline = Clock::now() + seconds(5);
  while (PositionOf(display(), window_).y != 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_EQ(PositionOf(display(), window_).y, 0);
  ExpectClosesWithStatus0();
}

// The private server has no window manager, so the test plays its part: it checks that
// the window asks for full screen and then gives it the whole screen.
TEST_F(WindowTest, FullscreenAsksForTheWholeScreenAndCentresThePicture) {
  WatchRootMessages(display());
  ASSERT_NO_FATAL_FAILURE(Start({"--fullscreen"}));
  EXPECT_TRUE(HasFullscreenState(display(), window_) ||
              NextFullscreenRequest(display(), window_, seconds(5)) == 1);
  Resize(display(), window_, 1280, 1024);
  ASSERT_NO_FATAL_FAILURE(ExpectPicture(1280, 1024, {0, 32, 4}));
  ExpectClosesWithStatus0();
}

// Escape leaves full screen, as video players do; in a window it quits.
TEST_F(WindowTest, EscapeLeavesFullScreenBeforeItQuits) {
  WatchRootMessages(display());
  ASSERT_NO_FATAL_FAILURE(Start({"--fullscreen"}));
  ASSERT_TRUE(HasFullscreenState(display(), window_) || NextFullscreenRequest(display(), window_, seconds(5)) == 1);
  SendKey(display(), window_, XK_Escape, 0);
  EXPECT_EQ(NextFullscreenRequest(display(), window_, seconds(5)), 0);
  EXPECT_FALSE(child_->Wait(milliseconds(300))) << "Escape in full screen quit: " << Stderr();
  std::this_thread::sleep_for(milliseconds(600));  // full screen changes at most so often
  SendKey(display(), window_, XK_Escape, 0);
  const auto status = child_->Wait(seconds(10));
  ASSERT_TRUE(status) << "still running after Escape in a window";
  EXPECT_EQ(*status, 0) << Stderr();
}

TEST_F(WindowTest, AltEnterTogglesFullscreenWithoutAKeyPress) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  WatchRootMessages(display());
  SendKey(display(), window_, XK_Return, kAlt);
  EXPECT_EQ(NextFullscreenRequest(display(), window_, seconds(5)), 1);
  SendKey(display(), window_, XK_Return, kAlt);
  EXPECT_EQ(NextFullscreenRequest(display(), window_, seconds(5)), 0);
  SendKey(display(), window_, XK_a, 0);
  EXPECT_EQ(child_->ReadLine(seconds(5)), "key 97");  // and no 13 before it
  ExpectClosesWithStatus0();
}

TEST_F(WindowTest, CtrlCInTheWindowInterruptsAsInTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  SendKey(display(), window_, XK_c, kControl);
  const auto status = child_->Wait(seconds(5));
  ASSERT_TRUE(status) << "still running after Ctrl+C";
  EXPECT_EQ(*status, host::kInterruptedStatus) << Stderr();
  EXPECT_EQ(child_->ReadLine(seconds(1)), std::nullopt);  // no key 3 read before the end
}

TEST_F(WindowTest, KeysReachTheKeyboardBufferAndTextModeShowsBlack) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  struct Key {
    KeySym keysym;
    unsigned state;
    std::vector<int> read;  // what getch returns, in order
  };
  const Key keys[] = {
      {XK_a, 0, {97}},           {XK_A, kShift, {65}},  {XK_slash, 0, {47}},
      {XK_Return, 0, {13}},      {XK_Insert, 0, {0, 82}},  {XK_BackSpace, 0, {8}},
      {XK_Tab, 0, {9}},          {XK_b, kControl, {2}}, {XK_Delete, 0, {0, 83}},
      {XK_F2, 0, {0, 60}},       {XK_Shift_L, 0, {}},      {XK_t, 0, {116}},
  };
  for (const Key& key : keys) {
    SCOPED_TRACE(testing::Message() << "keysym 0x" << std::hex << key.keysym);
    SendKey(display(), window_, key.keysym, key.state);
    for (const int expected : key.read) {
      EXPECT_EQ(child_->ReadLine(seconds(5)), "key " + std::to_string(expected));
    }
  }
  EXPECT_EQ(child_->ReadLine(seconds(5)), "text");
  ExpectBlack();
  ExpectClosesWithStatus0();
}

// The path of a program on PATH, or empty.
std::filesystem::path OnPath(const std::string& name) {
  std::stringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The display lost in the middle of a run, the X server gone or the window's connection
// killed (as xkill does), leaves whole captures: the log ends on a whole line, the video
// decodes, with a frame for each line of the log.
enum class Loss { kServerKilled, kWindowKilled, kWindowDestroyed };

class DisplayLostTest : public testing::TestWithParam<Loss> {};

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLostTest,
                         testing::Values(Loss::kServerKilled, Loss::kWindowKilled, Loss::kWindowDestroyed),
                         [](const auto& info) {
                           return info.param == Loss::kServerKilled   ? "ServerKilled"
                                  : info.param == Loss::kWindowKilled ? "WindowKilled"
                                                                      : "WindowDestroyed";
                         });

TEST_P(DisplayLostTest, CapturesAreFinishedAndTheRunEndsWithStatus1) {
  if (FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed";
  const std::filesystem::path ffmpeg = OnPath("ffmpeg"), ffprobe = OnPath("ffprobe");
  if (ffmpeg.empty() || ffprobe.empty()) GTEST_SKIP() << "FFmpeg's tools are not installed";
  std::string error;
  auto server = Xvfb::Start(&error);
  ASSERT_TRUE(server) << error;
  test_support::TempDir dir;
  const auto log = dir / "frames.log", video = dir / "run.mkv";
  Child child(kProgram, {"--scale", "1", "--frame-log", log.string(), "--record", video.string()},
              {{"DISPLAY", server->display_name()}, {"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", ""}},
              dir / "stderr.txt");
  ASSERT_EQ(child.ReadLine(seconds(20)), "ready") << test_support::ReadFile(dir / "stderr.txt");
  std::this_thread::sleep_for(milliseconds(300));
  if (GetParam() == Loss::kServerKilled) {
    kill(server->pid(), SIGKILL);
  } else {
    XConnection x(server->display_name());
    const auto window = FindWindow(x.get(), kTitle, seconds(10));
    ASSERT_TRUE(window) << "no window titled " << kTitle;
    if (GetParam() == Loss::kWindowKilled) {
      KillClientOf(x.get(), *window);
    } else {
      DestroyWindowOf(x.get(), *window);
    }
  }
  const auto status = child.Wait(seconds(10));
  ASSERT_TRUE(status) << "still running after the X server went away";
  EXPECT_EQ(*status, host::kDisplayLostStatus);
  const std::string err = test_support::ReadFile(dir / "stderr.txt");
  // Said in plain words, without the protocol's codes.
  EXPECT_NE(err.find(GetParam() == Loss::kWindowDestroyed ? "window-picture: the window is gone (closed from outside)"
                                                          : "window-picture: the display is gone"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("request"), std::string::npos) << err;

  const std::string log_text = test_support::ReadFile(log);
  ASSERT_FALSE(log_text.empty());
  EXPECT_EQ(log_text.back(), '\n');
  const auto rows = test_support::ReadFrameLog(log);
  EXPECT_GT(rows.size(), 9u);  // the nine frames before "ready" and more

  const auto decoded = test_support::RunProgram(ffmpeg, {"-v", "error", "-i", video.string(), "-f", "null", "-"},
                                                dir.path());
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decoded.err, "");
  const auto counted = test_support::RunProgram(
      ffprobe, {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                "-of", "csv=p=0", video.string()},
      dir.path());
  EXPECT_EQ(counted.out, std::to_string(rows.size()) + "\n") << counted.err;
}

TEST(WindowlessTest, NoDisplayIsAClearMessageAndStatus2) {
  // A display number nobody serves, and a runtime folder with no Wayland server in it.
  int number = 700;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  std::string unserved = ":";
  unserved += std::to_string(number);
  test_support::TempDir runtime_dir;
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
  };
  const Case cases[] = {
      {"X11 display not served", {{"DISPLAY", unserved}, {"SDL_VIDEODRIVER", "x11"}}},
      // SDL would fall back on a driver that draws nowhere.
      {"no window system at all", {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.environment.insert({{"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", runtime_dir.path().string()}});
    test_support::TempDir dir;
    Child child(kProgram, {}, c.environment, dir / "stderr.txt");
    const auto status = child.Wait(seconds(10));
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 2);
    const std::string err = test_support::ReadFile(dir / "stderr.txt");
    EXPECT_NE(err.find("window-picture: cannot open a window: no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    child.ReadLine(seconds(1));
    EXPECT_EQ(child.output(), "");
  }
}

}  // namespace
