/*
 * Tests the host from two sides: direct calls for option parsing, frame log lines and PNG
 * encoding, and whole runs of a small probe program started as a separate process. The direct
 * tests build their input in memory and compare the results. The process tests share a fixture
 * that gives each test its own temporary directory and picks the probe's behaviour through the
 * PROBE_MODE environment variable, so the mode must be set before the process starts. They then
 * judge a run by its exit status, its two output streams and the capture files it left in that
 * directory.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <vector>

#include "host/capture/frame_log.h"
#include "host/options/options.h"
#include "host/capture/png_frames.h"
#include "tests/support/support.h"

namespace {

using test_support::ReadFrameLog;
using test_support::RunProgram;
using test_support::TempDir;

std::optional<host::Options> Parse(std::vector<const char*> args) {
  // The parser expects argv as main gets it, with the program name first. The list is taken by
  // value, so the insertion leaves the caller's row unchanged.
  args.insert(args.begin(), "prog");
  return host::ParseOptions(static_cast<int>(args.size()), args.data()).options;
}

// Every option, each given once, with what it sets.
struct OptionCase {
  std::vector<const char*> args;
  // Checks the parsed options for this row; what is only the label printed when a row fails.
  std::function<bool(const host::Options&)> holds;
  const char* what;
};

TEST(Options, EachOptionSetsItsField) {
  const std::vector<OptionCase> cases = {
      {{}, [](const host::Options& o) { return !o.headless && o.scale == 0 && o.record_scale == 4 && o.record_quality.empty(); }, "defaults"},
      {{"--headless"}, [](const host::Options& o) { return o.headless; }, "--headless"},
      {{"--frames", "out"}, [](const host::Options& o) { return o.frames_dir == "out"; }, "--frames"},
      {{"--frame-log=log.tsv"}, [](const host::Options& o) { return o.frame_log_path == "log.tsv"; }, "--frame-log="},
      {{"--frame-log", "-"}, [](const host::Options& o) { return o.frame_log_path == "-"; }, "--frame-log -"},
      {{"--keys", "5000,10,0"},
       [](const host::Options& o) { return o.key_times_ms == std::vector<std::int64_t>{5000, 10, 0}; }, "--keys"},
      {{"--scale", "3"}, [](const host::Options& o) { return o.scale == 3; }, "--scale"},
      {{"--fullscreen"}, [](const host::Options& o) { return o.fullscreen; }, "--fullscreen"},
      {{"--record", "a.mkv"}, [](const host::Options& o) { return o.record_path == "a.mkv"; }, "--record"},
      {{"--record-scale", "2"}, [](const host::Options& o) { return o.record_scale == 2; }, "--record-scale"},
      {{"--record-quality", "fast"}, [](const host::Options& o) { return o.record_quality == "fast"; }, "--record-quality"},
      {{"--start", "40.5"}, [](const host::Options& o) { return o.start == "40.5"; }, "--start"},
      {{"--duration=10"}, [](const host::Options& o) { return o.duration == "10"; }, "--duration"},
      {{"--start", "1:10"}, [](const host::Options& o) { return o.start == "1:10"; }, "--start M:SS"},
      {{"--duration", "0:30"}, [](const host::Options& o) { return o.duration == "0:30"; }, "--duration M:SS"},
      {{"--scale", "fill"}, [](const host::Options& o) { return o.fill && o.scale == 0; }, "--scale fill"},
      {{"--data", "shared"}, [](const host::Options& o) { return o.data_dir == "shared"; }, "--data"},
      {{"--help"}, [](const host::Options& o) { return o.help; }, "--help"},
      {{"--version"}, [](const host::Options& o) { return o.version; }, "--version"},
      {{"-h"}, [](const host::Options& o) { return o.help; }, "-h"},
  };
  for (const OptionCase& c : cases) {
    // An assertion, not an expectation, because the next line dereferences the result: a refused
    // row must end the test here.
    const auto o = Parse(c.args);
    ASSERT_TRUE(o) << c.what;
    EXPECT_TRUE(c.holds(*o)) << c.what;
  }
}

TEST(Options, RejectsBadOptions) {
  // Each row breaks one rule: a missing or empty value, an empty item in a list (1,,2), a number
  // out of range, a value given to a plain switch, or a time such as 1:60 or 1:5 that is not M:SS.
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"},        {"--frames"},         {"--keys", "5,x"}, {"--keys", ""},     {"--keys", "1,,2"},
      {"--keys", "-5"},   {"--scale", "0"},     {"--scale", "2x"}, {"--headless=1"},   {"--frame-log="},
      {"-x", "--headless"}, {"--record"},      {"--record-scale", "17"}, {"extra", "--headless"}, {"-"},
      {"--start", "1:60"}, {"--start", "1:5"},  {"--duration", "0:00"}, {"--scale", "filled"},
  };
  for (const auto& args : bad) {
    auto with_name = args;
    with_name.insert(with_name.begin(), "prog");
    // Calls the parser itself, not Parse, because a refusal has two halves: no options, and a text
    // saying why.
    const host::ParseResult r = host::ParseOptions(static_cast<int>(with_name.size()), with_name.data());
    EXPECT_FALSE(r.options) << args[0];
    EXPECT_FALSE(r.error.empty()) << args[0];
  }
}

// The option meant by a mistyped one: a slip or two of the fingers, or its start; none for
// a name too far from every option, nor one the user may not give.
TEST(Options, NearestOptionIsTheOneMeant) {
  struct Case {
    const char* given;
    // Decides which options may be suggested: the same slip --lsit gives --list when true and
    // nothing when false.
    bool player;
    const char* nearest;
  };
  // Where several options share a beginning the shortest is expected: --rec also starts
  // --record-scale and --record-quality, yet gives --record.
  const Case cases[] = {
      {"--recrod", false, "--record"},  {"--frame", false, "--frames"},    {"--rec", false, "--record"},
      {"-headless", false, "--headless"}, {"--headles", false, "--headless"}, {"--jbos", false, "--jobs"},
      {"--lsit", true, "--list"},        {"--lsit", false, ""},              {"--serv", false, ""},
      {"--colour", false, ""},           {"--x", false, ""},                 {"-", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(host::NearestOption(c.given, c.player), c.nearest) << c.given;
}

TEST(FrameLog, LineFormat) {
  // One frame of 320 x 240 pixels, a byte each, and 256 palette entries of three components. The
  // single non-zero byte in each keeps the checksums from being those of blank buffers.
  std::vector<std::uint8_t> pixels(76800, 0);
  std::vector<std::uint8_t> dac(768, 0);
  pixels[100] = 7;
  dac[5] = 63;
  // The frame only views the two vectors, so both must outlive it and keep their size.
  const pc::Frame frame{12, 13, 19200, std::span<const std::uint8_t, 76800>(pixels.data(), 76800),
                        std::span<const std::uint8_t, 768>(dac.data(), 768)};
  char expected[128];
  std::snprintf(expected, sizeof expected, "12\t13\t216881\t19200\t%08x\t%08x",
                test_support::Crc32(pixels.data(), pixels.size()), test_support::Crc32(dac.data(), dac.size()));
  EXPECT_EQ(host::FrameLogLine(frame), expected);  // 13 x 16 683.2 us = 216 881.6, truncated
}

TEST(Png, PaletteIsExpandedFromSixBits) {
  // The ends must map to the ends: multiplying by 4 alone would take 63 to 252, not full white.
  // The expected values match v * 4 + v / 16, so 32 gives 128 + 2 = 130.
  EXPECT_EQ(pc::ExpandDacComponent(0), 0);
  EXPECT_EQ(pc::ExpandDacComponent(1), 4);
  EXPECT_EQ(pc::ExpandDacComponent(32), 130);
  EXPECT_EQ(pc::ExpandDacComponent(63), 255);
  std::vector<std::uint8_t> pixels(320 * 240);
  // The cast wraps at 256, and as 7 is odd every palette index occurs. Each row starts 192 further
  // on than the last (320 * 7 modulo 256), so a decoder that mixed up neighbouring rows would
  // fail.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> dac(768);
  // Palette components have six bits, so the values stay within 0 to 63.
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i % 64);
  TempDir dir;
  const auto png = host::EncodeIndexedPng(pixels, 320, 240, pc::ExpandDac(std::span<const std::uint8_t, 768>(dac.data(), 768)));
  test_support::WriteFile(dir / "f.png", std::string(png.begin(), png.end()));
  const auto image = test_support::ReadIndexedPng(dir / "f.png");
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.pixels, pixels);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(image.palette[i], pc::ExpandDacComponent(dac[i])) << i;
}

class Probe : public ::testing::Test {
 protected:
  test_support::RunResult Run(const std::vector<std::string>& args, const char* mode = "draw") {
    // The probe reads its mode from the environment it inherits. Setting it on every call keeps
    // one run's mode from leaking into the next; a test that starts the probe without Run must set
    // it itself.
    setenv("PROBE_MODE", mode, 1);
    return RunProgram(RETRACE_PROBE, args, dir.path());
  }
  // Also where the probe runs, so relative names in its arguments, such as log.tsv, are found
  // under this directory.
  TempDir dir;
};

TEST_F(Probe, UnknownOptionIsAUsageError) {
  const auto r = Run({"--headless", "--no-such-option"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "probe: unknown option --no-such-option\nTry 'probe --help' for more information.\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Probe, HelpAndVersion) {
  auto r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--frame-log FILE"), std::string::npos);
  r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("probe (Retrace)"), std::string::npos);
}

TEST_F(Probe, FramesAndFrameLogDescribeTheSameFrames) {
  const auto r = Run({"--headless", "--frames", "frames", "--frame-log", "log.tsv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto log = ReadFrameLog(dir / "log.tsv");
  // Eight flips, one frame each; the last flip's page is never composed before text mode.
  ASSERT_EQ(log.size(), 7u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06zu.png", i);
    const auto image = test_support::ReadIndexedPng(dir / "frames" / name);
    EXPECT_EQ(log[i].frame, static_cast<std::int64_t>(i));
    EXPECT_EQ(log[i].retrace, static_cast<std::int64_t>(i + 1));
    // The first flip shows the page that was hidden, at 19200, and the pages then take turns: even
    // frames start at 19200, odd ones at 0.
    EXPECT_EQ(log[i].start, i % 2 == 0 ? 19200u : 0u);
    EXPECT_EQ(test_support::Crc32(image.pixels.data(), image.pixels.size()), log[i].pixels);
    // The probe redraws its bars and then puts colour 15 at x = frame in the top row. The bars are
    // colour 0 there, so the mark proves that picture i holds the drawing of frame i.
    EXPECT_EQ(image.pixels[i], 15);  // the frame's own mark
    // Default palette: entry 1 is (0, 0, 42) -> (0, 0, 170).
    EXPECT_EQ(image.palette[5], 170);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "frames" / "000007.png"));
}

TEST_F(Probe, ScriptedKeysArriveAtTheirTimes) {
  // The probe looks for a key before each flip. After 29 flips about 483.8 ms have passed, after
  // 30 about 500.5 ms, so a key due at 500 ms is first seen with the counter at 30.
  const auto r = Run({"--headless", "--keys", "500"}, "keys");
  EXPECT_EQ(r.status, 0);
  // Frames are 16.68 ms apart; the key is seen after the flip that passes 500 ms.
  EXPECT_EQ(r.out, "key 32 after frame 30\n");
}

TEST_F(Probe, ExitDeepInsideStillCompletesTheCaptures) {
  const auto r = Run({"--headless", "--frame-log", "log.tsv", "--frames", "frames"}, "exit");
  EXPECT_EQ(r.status, 5);
  const auto log = ReadFrameLog(dir / "log.tsv");
  // The probe exits after its fifth flip, and as in a full run the last flip's page is not
  // composed, which leaves frames 0 to 3.
  EXPECT_EQ(log.size(), 4u);
  EXPECT_TRUE(std::filesystem::exists(dir / "frames" / "000003.png"));
}

TEST_F(Probe, FrameLogDashIsStandardOutput) {
  const auto r = Run({"--headless", "--frame-log", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  // In draw mode the probe prints nothing itself, so standard output is the log alone. It is saved
  // to a file because the log reader takes a path.
  test_support::WriteFile(dir / "from-stdout.tsv", r.out);
  EXPECT_EQ(ReadFrameLog(dir / "from-stdout.tsv").size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(dir / "-"));
}

// A name of one of the run's own descriptors is written where that descriptor points, as
// "-" is; a regular file there is never replaced by one of that name (which, for
// /dev/stdout, would stand in /dev).
TEST_F(Probe, DescriptorNamesAreWrittenAsTheirDescriptors) {
  struct Case {
    const char* log;
    const char* redirect;
    int status;
  };
  const Case cases[] = {
      {"/dev/stdout", "> out.tsv", 0},
      {"/dev/fd/1", "> out.tsv", 0},
      {"/proc/self/fd/1", "> out.tsv", 0},
      {"/dev/stderr", "2> out.tsv", 0},
      {"/dev/fd/7", "7> out.tsv", 0},
      {"/dev/fd/57", "> out.tsv", 2},  // not open
  };
  // Looks at the link itself, not what it points to, so a regular file put in its place would show
  // as a changed type.
  const std::filesystem::file_status dev_stdout = std::filesystem::symlink_status("/dev/stdout");
  for (const Case& c : cases) {
    std::filesystem::remove(dir / "out.tsv");
    // With exec the shell becomes the probe, which keeps the redirected descriptors and returns
    // its own status.
    const std::string command = std::string("exec '") + RETRACE_PROBE + "' --headless --frame-log " + c.log + " " +
                                c.redirect;
    setenv("PROBE_MODE", "draw", 1);
    const auto r = RunProgram("/bin/sh", {"-c", command}, dir.path());
    EXPECT_EQ(r.status, c.status) << c.log << ": " << r.err;
    if (c.status == 0) {
      EXPECT_EQ(ReadFrameLog(dir / "out.tsv").size(), 7u) << c.log;
    } else {
      EXPECT_NE(r.err.find(std::string(c.log) + ": Bad file descriptor"), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(std::filesystem::symlink_status("/dev/stdout").type(), dev_stdout.type());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
}

// Outputs take their names only when whole: runs on one path never mix, a reader never
// sees half a file, and nothing temporary stays behind.
TEST_F(Probe, RunsSharingALogPathLeaveOneWholeLog) {
  const auto alone = Run({"--headless", "--frame-log", "alone.tsv"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  std::vector<pid_t> runs;
  // Set before the forks so that all the children inherit it.
  setenv("PROBE_MODE", "draw", 1);
  // All four runs start before any is waited for, so that they can overlap on the same outputs.
  for (int i = 0; i < 4; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // A child leaves through _exit, so it never runs the test program's exit handlers or flushes
      // its copied buffers. Codes 120 and 127 tell a failed chdir from a failed exec.
      if (chdir(dir.path().c_str()) != 0) _exit(120);
      execl(RETRACE_PROBE, RETRACE_PROBE, "--headless", "--frame-log", "shared.tsv", "--frames", "shared", nullptr);
      _exit(127);
    }
    runs.push_back(pid);
  }
  for (const pid_t pid : runs) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The runs draw the same frames, so whichever one named the file last, it must equal the log of
  // the run made alone, byte for byte.
  EXPECT_EQ(test_support::ReadFile(dir / "shared.tsv"), test_support::ReadFile(dir / "alone.tsv"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
}

TEST_F(Probe, UnwritableCapturesFailBeforeTheProgramRuns) {
  // A regular file where a directory is needed: file/sub cannot be created beneath it. The other
  // case names a directory that does not exist.
  test_support::WriteFile(dir / "file", "x");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--headless", "--frame-log", "missing/dir/log.tsv"}, {"--headless", "--frames", "file/sub"}}) {
    const auto r = Run(args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_NE(r.err.find("cannot"), std::string::npos) << r.err;
  }
}

TEST_F(Probe, NoDisplayIsAClearMessage) {
  // Both variables must go, since either could lead the probe to a display. Without --headless it
  // needs a window.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const auto r = Run({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot open a window"), std::string::npos) << r.err;
}

}  // namespace
