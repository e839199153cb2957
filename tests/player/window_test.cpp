// The player in a real window on a private X server: one window from the first part to
// the last, full screen held across parts, the controls' keys kept from the program and
// every other key passed on, the title, and screenshots.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/player/player_fixture.h"
#include "tests/player/player_window.h"
#include "tests/support/busy_machine.h"
#include "tests/support/support.h"
#include "tests/window/x_harness.h"
#include "tests/window/x_server_test.h"

namespace {

using namespace window_harness;
using std::chrono::seconds;

const std::filesystem::path kRetrace = RETRACE_PLAYER;
const std::filesystem::path kEcho = WINDOW_PICTURE;  // echoes each key it reads as "key N"

class PlayerWindow : public player_test::PlayerWindowTest<PlayerWindow> {};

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
  // On a busy machine, with the player at the lower priority.
  test_support::BusyMachine busy;
  auto child = Launch("/usr/bin/nice", {"-n", std::to_string(test_support::BusyRunNice()), kEcho.string(), "--scale", "1"});
  ASSERT_EQ(child->ReadLine(seconds(60)), "ready") << Stderr();
  const auto window = FindWindow(display(), "window-picture", seconds(30));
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
    line = child->ReadLine(seconds(30));
  } while (line == "ready");
  EXPECT_EQ(line, "key 120");
  // The program's keys that look like controls with Ctrl held stay the program's.
  SendKey(display(), *window, XK_p, kControl);
  EXPECT_EQ(child->ReadLine(seconds(30)), "key 16");
  SendKey(display(), *window, XK_Escape, 0);
  const auto status = child->Wait(seconds(30));
  ASSERT_TRUE(status) << "still running after Escape";
  EXPECT_EQ(*status, 0) << Stderr();
}

// While paused the keys act on the player only: a key for the program is dropped, so that
// the picture plays on as it was paused (a stray key would end the credits).
TEST_F(PlayerWindow, AProgramKeyWhilePausedIsDropped) {
  // On a busy machine, with the player at the lower priority.
  test_support::BusyMachine busy;
  auto child = Launch("/usr/bin/nice", {"-n", std::to_string(test_support::BusyRunNice()), kEcho.string(), "--scale", "1"});
  ASSERT_EQ(child->ReadLine(seconds(60)), "ready") << Stderr();
  const auto window = FindWindow(display(), "window-picture", seconds(30));
  ASSERT_TRUE(window);
  SendKey(display(), *window, XK_p, 0);
  ASSERT_TRUE(FindWindow(display(), "window-picture, paused", seconds(30)));
  SendKey(display(), *window, XK_x, 0);
  SendKey(display(), *window, XK_p, 0);
  ASSERT_TRUE(FindWindow(display(), "window-picture", seconds(30)));
  SendKey(display(), *window, XK_y, 0);
  EXPECT_EQ(child->ReadLine(seconds(30)), "key 121");
  SendKey(display(), *window, XK_q, 0);
  EXPECT_EQ(child->Wait(seconds(30)), 0);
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

using player_test::ReadShowLog;
using player_test::ShowLine;

// A damaged data file in a window is said on the picture, in the title and, after the
// run, on standard error, and the run ends with the bad-data status.
TEST_F(PlayerWindow, ADamagedDataFileIsSaidOnThePictureAndEndsWithAFailure) {
  for (const std::string& name : test_support::ShowDataFiles("facets"))
    std::filesystem::copy_file(test_support::ShowPath(name), work_ / name);
  test_support::WriteFile(work_ / "3dflag.tsl", test_support::ReadFile(work_ / "3dflag.tsl").substr(0, 10));
  auto child = Launch(kRetrace, {"--scale", "1", "--data", work_.path().string(), "facets"});
  const auto window = FindWindow(display(), "Retrace: facets (1/1), bad data", seconds(30));
  ASSERT_TRUE(window) << Stderr();
  // The scene is black without its object: white on it is the message.
  int white = 0;
  const auto deadline = Clock::now() + seconds(10);
  while (white == 0 && Clock::now() < deadline) {
    const RgbImage shot = Screenshot(display(), *window);
    for (int y = 0; y < std::min(shot.height, 40); ++y)
      for (int x = 0; x < shot.width; ++x) white += shot.pixels[static_cast<std::size_t>(y * shot.width + x)] == 0xFFFFFFu;
    if (white == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GT(white, 100) << "no message on the picture";
  SendKey(display(), *window, XK_q, 0);
  const auto status = child->Wait(seconds(30));
  ASSERT_TRUE(status) << "still running after Q";
  EXPECT_EQ(*status, test_support::kBadDataStatus) << Stderr();
  EXPECT_NE(Stderr().find("retrace: facets: data file 3dflag.tsl cannot be used: the file ends inside"),
            std::string::npos)
      << Stderr();
}

// The live copies of a part served from `exe` with `tag` in their environment: its
// processes whose parent is one of its processes too (the snapshot each was forked from).
std::vector<pid_t> LiveCopies(const std::filesystem::path& exe, const std::string& tag) {
  std::map<pid_t, pid_t> served;  // pid -> parent
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = test_support::ReadFile(entry.path() / "cmdline");
    if (cmdline.rfind(exe.string() + std::string("\0--serve", 8), 0) != 0) continue;
    if (test_support::ReadFile(entry.path() / "environ").find(tag) == std::string::npos) continue;
    std::istringstream stat(test_support::ReadFile(entry.path() / "stat"));
    std::string pid, comm, state;
    pid_t parent = 0;
    stat >> pid >> comm >> state >> parent;
    served[std::stoi(name)] = parent;
  }
  std::vector<pid_t> live;
  for (const auto& [pid, parent] : served)
    if (served.contains(parent)) live.push_back(pid);
  return live;
}

// A part's process killed from outside is named with how it died, and the part plays on
// from the same moment: the log is the unbroken run's, line for line. Killed again, the
// show ends with status 1.
TEST_F(PlayerWindow, AKilledPartIsNamedAndPlaysOnFromTheSameMoment) {
  const auto nebula = test_support::ShowPath("nebula");
  ASSERT_FALSE(player_test::UnbrokenLog("nebula").empty());
  // Its processes are told from any other test's by a mark in their environment.
  const std::string tag = "RETRACE_KILLED_PART_TEST=" + std::to_string(getpid());
  auto environment = DisplayEnvironment();
  environment["RETRACE_KILLED_PART_TEST"] = std::to_string(getpid());
  auto child = std::make_unique<Child>(kRetrace,
                                       std::vector<std::string>{"--scale", "1", "--frame-log",
                                                                (work_ / "show.tsv").string(), "nebula"},
                                       environment, work_ / "stderr.txt");
  ASSERT_TRUE(FindWindow(display(), "Retrace: nebula (1/1)", seconds(30))) << Stderr();
  for (int death = 1; death <= 2; ++death) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<pid_t> live = LiveCopies(nebula, tag);
    ASSERT_EQ(live.size(), 1u) << "death " << death;
    kill(live[0], SIGKILL);
    if (death == 1) {
      const auto deadline = Clock::now() + seconds(10);
      while (Stderr().find("playing on from there") == std::string::npos && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_NE(Stderr().find("retrace: nebula: its process (" + std::to_string(live[0]) +
                              ") was killed by signal 9"),
                std::string::npos)
          << Stderr();
      EXPECT_FALSE(child->Wait(std::chrono::milliseconds(0))) << "the show ended at the first death";
    }
  }
  const auto status = child->Wait(seconds(30));
  ASSERT_TRUE(status) << "still running after the second death";
  EXPECT_EQ(*status, 1) << Stderr();
  EXPECT_NE(Stderr().find(", again: the show ends"), std::string::npos) << Stderr();
  const auto lines = ReadShowLog(work_ / "show.tsv");
  const auto& unbroken = player_test::UnbrokenLog("nebula");
  ASSERT_GT(lines.size(), 100u);
  ASSERT_LE(lines.size(), unbroken.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].row.frame, unbroken[i].frame) << "line " << i;
    ASSERT_EQ(lines[i].row.pixels, unbroken[i].pixels) << "line " << i;
    ASSERT_EQ(lines[i].row.dac, unbroken[i].dac) << "line " << i;
  }
}

// The quickest keys across parts, on a busy machine with the player at the lower
// priority: every key is acted on, in order, and every line of the log is the line of
// its own part's unbroken headless run. Paused first, so that the moment each seek asks
// for is known from the log itself.
TEST_F(PlayerWindow, QuickKeysAcrossPartsAreEachActedOnAndLoggedExactly) {
  const std::vector<std::string> parts = {"facets", "marbles"};
  for (const auto& p : parts) ASSERT_FALSE(player_test::UnbrokenLog(p).empty());
  test_support::BusyMachine busy;
  auto child = Launch("/usr/bin/nice", {"-n", std::to_string(test_support::BusyRunNice()), kRetrace.string(),
                                        "--scale", "1", "--frame-log", (work_ / "show.tsv").string(), "facets",
                                        "marbles"});
  const auto window = FindWindow(display(), "Retrace: facets (1/2)", seconds(60));
  ASSERT_TRUE(window) << Stderr();
  SendKey(display(), *window, XK_p, 0);
  ASSERT_TRUE(FindWindow(display(), "Retrace: facets (1/2), paused", seconds(60))) << Stderr();
  SendQuickKeys(display(), *window, {XK_Up, XK_Up, XK_Down, XK_Right, XK_Up});
  ASSERT_TRUE(FindWindow(display(), "Retrace: marbles (2/2), paused", seconds(120))) << Stderr();
  SendKey(display(), *window, XK_q, 0);
  const auto status = child->Wait(seconds(60));
  ASSERT_TRUE(status) << "still running after Q";
  ASSERT_EQ(*status, 0) << Stderr();

  // Where each part begins in the show's count of frames and retraces.
  const auto& facets = player_test::UnbrokenLog("facets");
  const std::map<std::string, std::pair<std::int64_t, std::int64_t>> offsets = {
      {"facets", {0, 0}}, {"marbles", {static_cast<std::int64_t>(facets.size()), facets.back().retrace + 1}}};
  const auto lines = ReadShowLog(work_ / "show.tsv");
  ASSERT_GE(lines.size(), 6u);
  for (const ShowLine& l : lines) {
    ASSERT_TRUE(offsets.contains(l.part)) << l.part;
    const auto [frame_offset, retrace_offset] = offsets.at(l.part);
    const auto& unbroken = player_test::UnbrokenLog(l.part);
    const std::int64_t frame = l.row.frame - frame_offset;
    ASSERT_TRUE(frame >= 0 && frame < static_cast<std::int64_t>(unbroken.size()))
        << "frame " << l.row.frame << " is not one of " << l.part << "'s";
    const test_support::FrameLogRow& want = unbroken[static_cast<std::size_t>(frame)];
    EXPECT_EQ(l.row.retrace - retrace_offset, want.retrace) << l.part << " frame " << frame;
    EXPECT_EQ(l.time_us, pc::RetraceMicroseconds(l.row.retrace)) << l.part << " frame " << frame;
    EXPECT_EQ(l.row.start, want.start) << l.part << " frame " << frame;
    EXPECT_EQ(l.row.pixels, want.pixels) << l.part << " frame " << frame;
    EXPECT_EQ(l.row.dac, want.dac) << l.part << " frame " << frame;
  }
  // The last five lines are the five seeks' frames, in order: each the first frame at or
  // after the moment asked for, the whole number of retraces nearest the step away. The
  // first counts from where the pause left the clock (at or after its last frame; on a busy
  // machine the clock may be a little ahead of the picture), each other exactly from the
  // frame the one before showed (these parts show a frame every retrace).
  const std::size_t first_seek = lines.size() - 5;
  const pc::Ticks s = pc::kTicksPerSecond;
  const pc::Ticks steps[] = {60 * s, 60 * s, -60 * s, 5 * s, 60 * s};
  const pc::Ticks paused_at = pc::RetraceStart(lines[first_seek - 1].row.retrace);
  const ShowLine& first = lines[first_seek];
  EXPECT_GE(pc::RetraceStart(first.row.retrace) + pc::kTicksPerFrame, paused_at + steps[0]);
  EXPECT_LE(pc::RetraceStart(first.row.retrace), paused_at + steps[0] + pc::kTicksPerSecond);
  for (std::size_t i = 1; i < 5; ++i) {
    const std::int64_t retraces = (steps[i] + (steps[i] > 0 ? 1 : -1) * pc::kTicksPerFrame / 2) / pc::kTicksPerFrame;
    const pc::Ticks target = pc::RetraceStart(lines[first_seek + i - 1].row.retrace + retraces);
    const std::string part = target < pc::RetraceStart(offsets.at("marbles").second) ? "facets" : "marbles";
    const auto want = player_test::RowFrom(part, target - pc::RetraceStart(offsets.at(part).second));
    ASSERT_TRUE(want) << "seek " << i + 1;
    EXPECT_EQ(lines[first_seek + i].part, part) << "seek " << i + 1;
    EXPECT_EQ(lines[first_seek + i].row.frame, want->frame + offsets.at(part).first) << "seek " << i + 1;
  }
  EXPECT_EQ(lines.back().part, "marbles");
}

}  // namespace
