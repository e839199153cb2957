// The window libraries are loaded only when a window opens: from the window module, found
// beside the program or in ../lib/retrace/ (or named by RETRACE_WINDOW_MODULE). A window
// asked for without it is a clear message and exit status 2; a headless run maps none of
// SDL2 or Xlib. No display is needed: every window here fails to open.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunProgram;
using test_support::ShowPath;

// No window system, so that a window that does open its module still fails, at once.
class WindowModule : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "RETRACE_WINDOW_MODULE", "LD_DEBUG"}) {
      unsetenv(name);
    }
    std::ofstream(dir / "broken.so") << "not a shared library";
    // A program installed as the package lays it out, and one with no module anywhere.
    for (const char* root : {"installed", "alone"}) {
      fs::create_directories(dir / root / "bin");
      fs::copy_file(ShowPath("facets"), dir / root / "bin" / "facets");
    }
    fs::create_directories(dir / "installed" / "lib" / "retrace");
    fs::copy_file(ShowPath("retrace-window.so"), dir / "installed" / "lib" / "retrace" / "retrace-window.so");
  }
  void TearDown() override {
    unsetenv("RETRACE_WINDOW_MODULE");
    unsetenv("LD_DEBUG");
  }
  test_support::TempDir dir;
};

TEST_F(WindowModule, AWindowWithoutItsModuleIsAClearMessage) {
  const fs::path alone = dir / "alone" / "bin";
  struct Case {
    fs::path program;
    std::vector<std::string> args;
    std::string module;  // RETRACE_WINDOW_MODULE, "" for none
    std::string says;
  } cases[] = {
      {ShowPath("facets"), {}, (dir / "nowhere.so").string(),
       "facets: cannot open a window: the window module retrace-window.so is missing (looked for " +
           (dir / "nowhere.so").string() + ")"},
      {ShowPath("retrace"), {"facets"}, (dir / "nowhere.so").string(),
       "cannot open a window: the window module retrace-window.so is missing"},
      {ShowPath("facets"), {}, (dir / "broken.so").string(),
       "cannot open a window: cannot load the window module " + (dir / "broken.so").string() + " (it needs SDL2)"},
      {ShowPath("facets"), {}, ShowPath("retrace-video.so").string(),
       ShowPath("retrace-video.so").string() + " is not this version's window module"},
      {alone / "facets", {}, "",
       "the window module retrace-window.so is missing (looked for " + (alone / "retrace-window.so").string() + " and " +
           (alone / ".." / "lib" / "retrace" / "retrace-window.so").string() + ")"},
      // Found in the installed layout: the module is loaded, and only the display is missing.
      {dir / "installed" / "bin" / "facets", {}, "", "facets: cannot open a window: no display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.string() + " with module '" + c.module + "'");
    if (c.module.empty()) {
      unsetenv("RETRACE_WINDOW_MODULE");
    } else {
      setenv("RETRACE_WINDOW_MODULE", c.module.c_str(), 1);
    }
    const auto r = RunProgram(c.program, c.args, dir.path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless runs without a window"), std::string::npos) << r.err;
  }
}

// The loader's own account of every library it maps, dlopen included; the player's parts
// inherit it. A window that opens its module maps SDL2 and Xlib, so the check can fail.
TEST_F(WindowModule, OnlyAWindowLoadsTheWindowLibraries) {
  struct Case {
    fs::path program;
    std::vector<std::string> args;
    bool loads;
  } cases[] = {
      {ShowPath("facets"), {"--version"}, false},
      {ShowPath("facets"), {"--headless", "--duration", "1", "--frame-log", (dir / "log.tsv").string()}, false},
      {ShowPath("retrace"), {"--headless", "--duration", "1", "facets", "marbles"}, false},
      {ShowPath("facets"), {}, true},
  };
  setenv("LD_DEBUG", "files", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.string() + (c.args.empty() ? "" : " " + c.args.front()));
    const auto r = RunProgram(c.program, c.args, ShowPath(""));
    ASSERT_NE(r.err.find("calling init"), std::string::npos) << "no loader output";
    EXPECT_EQ(r.err.find("libSDL2") != std::string::npos, c.loads);
    EXPECT_EQ(r.err.find("libX11") != std::string::npos, c.loads);
    EXPECT_EQ(r.err.find("retrace-window.so") != std::string::npos, c.loads);
  }
}

}  // namespace
