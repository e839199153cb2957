// The command line's conventions, as a user meets them in retrace and in a part's own
// program: a wrong option is one line naming the nearest one and where to read on, -h is
// --help, a stray argument is refused, every output follows one rule for a missing folder,
// standard output that cannot be written is status 1 with a message, a program finds its
// data beside itself and its help says only what it does alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

using test_support::RunProgram;
using test_support::ShowPath;
using test_support::TempDir;

constexpr const char* kPrograms[] = {"retrace", "facets"};

std::string TryLine(const std::string& program) { return "Try '" + program + " --help' for more information.\n"; }

TEST(CommandLine, AWrongOptionIsOneLineWithTheNearestAndWhereToReadOn) {
  struct Case {
    std::vector<std::string> args;
    std::string says;  // after "PROGRAM: "
  };
  const std::vector<Case> cases = {
      {{"--recrod", "x.mp4"}, "unknown option --recrod: did you mean --record?"},
      {{"--frame", "f"}, "unknown option --frame: did you mean --frames?"},
      {{"-headless"}, "unknown option -headless: did you mean --headless?"},
      {{"--colour"}, "unknown option --colour"},
      {{"--scale", "40"}, "--scale takes a whole number from 1 to 16, or fill: 40"},
  };
  for (const std::string program : kPrograms) {
    for (const Case& c : cases) {
      TempDir dir;
      const auto run = RunProgram(ShowPath(program), c.args, dir.path());
      EXPECT_EQ(run.status, 2) << program << " " << c.args[0];
      EXPECT_EQ(run.err, program + ": " + c.says + "\n" + TryLine(program)) << program;
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(CommandLine, ShortHelpIsHelpAndAProgramRefusesStrayArguments) {
  for (const std::string program : kPrograms) {
    TempDir dir;
    const auto help = RunProgram(ShowPath(program), {"--help"}, dir.path());
    const auto h = RunProgram(ShowPath(program), {"-h"}, dir.path());
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.out, help.out) << program;
    EXPECT_NE(help.out.find("  -h, --help"), std::string::npos) << help.out;
  }
  TempDir dir;
  const auto stray = RunProgram(ShowPath("facets"), {"--headless", "extra"}, dir.path());
  EXPECT_EQ(stray.status, 2);
  EXPECT_EQ(stray.err, "facets: unexpected argument extra (only options are taken)\n" + TryLine("facets"));
}

// Each program's help says what it does alone; the player's says what it does with parts.
TEST(CommandLine, AProgramsHelpListsOnlyWhatItDoesAlone) {
  TempDir dir;
  const auto player = RunProgram(ShowPath("retrace"), {"--help"}, dir.path());
  for (const char* show_only : {"previous / next part", "a part's process"}) {
    EXPECT_NE(player.out.find(show_only), std::string::npos) << show_only;
    for (const std::string program : {"curtain", "facets", "epilogue"}) {
      const auto alone = RunProgram(ShowPath(program), {"--help"}, dir.path());
      EXPECT_EQ(alone.out.find(show_only), std::string::npos) << program << " says " << show_only;
    }
  }
}

// One rule for every output: its folder must be there. Nothing runs, nothing is made, and
// the message names the folder that is missing, as the program that refused it.
TEST(CommandLine, AnOutputIntoAMissingFolderIsRefusedNamingTheFolder) {
  for (const std::string program : kPrograms) {
    for (const auto& [option, name] : std::vector<std::pair<std::string, std::string>>{
             {"--frames", "frames"}, {"--frame-log", "log.tsv"}, {"--record", "video.mkv"}}) {
      TempDir dir;
      const std::string missing = (dir / "missing").string();
      const auto run = RunProgram(ShowPath(program), {"--headless", "--duration", "0.1", option, missing + "/" + name},
                                  dir.path());
      EXPECT_EQ(run.status, 2) << program << " " << option;
      EXPECT_EQ(run.err, program + ": cannot write " + missing + "/" + name + ": there is no folder " + missing + "\n")
          << program << " " << option;
      EXPECT_FALSE(std::filesystem::exists(missing)) << program << " " << option;
    }
  }
  // A file where the frames' folder would be is not taken for one.
  for (const std::string program : kPrograms) {
    TempDir dir;
    test_support::WriteFile(dir / "frames", "x");
    const auto run = RunProgram(ShowPath(program), {"--headless", "--duration", "0.1", "--frames", "frames"}, dir.path());
    EXPECT_EQ(run.status, 2) << program;
    EXPECT_EQ(run.err, program + ": cannot write the frames into frames: it is not a folder\n");
  }
  // The frames' own folder is made, as a file would be.
  TempDir dir;
  const auto run = RunProgram(ShowPath("nebula"), {"--headless", "--duration", "0.05", "--frames", "frames/"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "frames" / "000000.png"));
}

// A recording the player refuses before any part runs is refused in its own name.
TEST(CommandLine, ARecordingRefusedBeforeTheShowIsRetracesMessage) {
  TempDir dir;
  const auto run = RunProgram(ShowPath("retrace"),
                              {"--headless", "--record", "x.mp4", "--record-quality", "lossless"}, dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("retrace: recording x.mp4: a lossless recording is a .mkv file", 0), 0u) << run.err;
}

// Standard output that cannot be written, full or closed, is status 1 and one message,
// for the help, the version and the list as for a frame log written there.
TEST(CommandLine, StandardOutputThatCannotBeWrittenIsStatusOne) {
  struct Case {
    std::string program, args;
  };
  const std::vector<Case> cases = {
      {"retrace", "--help"},      {"retrace", "--version"}, {"retrace", "--list"}, {"facets", "--help"},
      {"facets", "--version"},    {"nebula", "--headless --duration 0.1 --frame-log -"},
  };
  for (const Case& c : cases) {
    for (const auto& [redirect, why] :
         std::vector<std::pair<std::string, std::string>>{{"> /dev/full", "No space left on device"}, {">&-", "it is closed"}}) {
      TempDir dir;
      const std::string command = "cd '" + dir.path().string() + "' && '" + ShowPath(c.program).string() + "' " +
                                  c.args + " " + redirect + " 2> err; echo $?";
      const std::string status = test_support::Capture(command);
      const std::string said = c.program + " " + c.args + " " + redirect;
      EXPECT_EQ(status, "1\n") << said;
      EXPECT_EQ(test_support::ReadFile(dir / "err"), c.program + ": cannot write standard output: " + why + "\n") << said;
    }
  }
}

TEST(CommandLine, AProgramRunFromAnotherFolderFindsItsDataBesideItself) {
  TempDir dir;
  const auto run = RunProgram(ShowPath("facets"), {"--headless", "--duration", "0.5"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// On a terminal a recording ends with one line of what it wrote; elsewhere it says nothing.
TEST(CommandLine, ARecordingOnATerminalSaysWhatItWrote) {
  TempDir dir;
  // Under script(1), whose pseudo-terminal is the run's standard error.
  std::string command = "cd '";
  command.append(dir.path().string()).append("' && script -qec \"'").append(ShowPath("nebula").string());
  command.append("' --headless --duration 0.5 --record-scale 1 --record video.mkv\" /dev/null");
  const std::string said = test_support::Capture(command);
  EXPECT_NE(said.find("nebula: wrote video.mkv: 0.48 s, 29 frames, "), std::string::npos) << said;
  const auto quiet = RunProgram(ShowPath("nebula"), {"--headless", "--duration", "0.5", "--record-scale", "1",
                                                     "--record", "quiet.mkv"}, dir.path());
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
