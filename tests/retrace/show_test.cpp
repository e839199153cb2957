// --start and --duration of the programs, and the whole show headless: its one log, its
// frames numbered across the show, its one video with a chapter a part.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/capture/crc32.h"
#include "host/player/screenshot.h"
#include "host/player/session.h"
#include "host/run/run_setup.h"
#include "parts/show_parts.h"
#include "tests/player/player_fixture.h"

namespace {

using player_test::RowFrom;
using player_test::UnbrokenLog;
using test_support::FrameLogRow;
using test_support::RunProgram;
using test_support::ShowPath;
using test_support::TempDir;

constexpr pc::Ticks kMs = pc::kTicksPerMs;

std::filesystem::path Retrace() { return ShowPath("retrace"); }

// Compares the six columns of a frame log, so two equal rows agree on numbering and timing as well
// as on the picture and palette checksums.
bool SameRow(const FrameLogRow& a, const FrameLogRow& b) {
  return a.frame == b.frame && a.retrace == b.retrace && a.time_us == b.time_us && a.start == b.start &&
         a.pixels == b.pixels && a.dac == b.dac;
}

// One span to capture, written twice: start and duration are the text given to the program, from
// and length the same span in ticks for picking the expected rows. The two must be changed
// together. A length of 0 goes with an empty duration and means up to the part's end.
struct Clip {
  const char* part;
  const char* start;
  const char* duration;  // "" for none
  pc::Ticks from, length;
};

// GoogleTest finds this by its name and argument types and uses it to print the parameter of a
// failing case, for example "curtain 3.5+2".
void PrintTo(const Clip& c, std::ostream* out) { *out << c.part << " " << c.start << "+" << c.duration; }

class ProgramClip : public testing::TestWithParam<Clip> {};

INSTANTIATE_TEST_SUITE_P(
    Parts, ProgramClip,
    testing::Values(Clip{"curtain", "3.5", "2", 3'500 * kMs, 2'000 * kMs},
                    Clip{"facets", "40", "10", 40'000 * kMs, 10'000 * kMs},
                    Clip{"marbles", "9.9", "0.5", 9'900 * kMs, 500 * kMs},
                    Clip{"nebula", "0", "0.017", 0, 17 * kMs},
                    Clip{"epilogue", "88", "", 88'000 * kMs, 0},
                    Clip{"nebula", "19", "1", 19'000 * kMs, 1'000 * kMs}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the times are written in
      // whole milliseconds: "curtain_3500_2000" rather than 3.5 and 2. The start also keeps the
      // two nebula clips apart, as names must be unique within the suite.
      return std::string(info.param.part) + "_" + std::to_string(info.param.from / kMs) + "_" +
             std::to_string(info.param.length / kMs);
    });

TEST_P(ProgramClip, CapturesExactlyTheUnbrokenRunsFramesOfTheSpan) {
  const Clip c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--headless", "--start", c.start, "--frame-log", (dir / "clip.log").string()};
  // An empty duration leaves the option out altogether, which is what makes the epilogue clip run
  // on to the end.
  if (*c.duration) args.insert(args.end(), {"--duration", c.duration});
  const auto run = RunProgram(ShowPath(c.part), args, ShowPath(c.part).parent_path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto clip = test_support::ReadFrameLog(dir / "clip.log");
  std::vector<FrameLogRow> expected;
  for (const FrameLogRow& row : UnbrokenLog(c.part)) {
    const pc::Ticks t = pc::RetraceStart(row.retrace);
    // The span is half open: a retrace starting exactly at from belongs to it, one starting
    // exactly at from + length does not. The curtain clip thus expects the rows from 3.5 s up to,
    // but not including, 5.5 s.
    if (t >= c.from && (c.length == 0 || t < c.from + c.length)) expected.push_back(row);
  }
  // This has to stop the test on a mismatch, because the loop below indexes expected by the clip's
  // positions.
  ASSERT_EQ(clip.size(), expected.size());
  for (std::size_t i = 0; i < clip.size(); ++i) EXPECT_TRUE(SameRow(clip[i], expected[i])) << "line " << i;
}

TEST(ProgramOptions, BadStartAndDurationAreUsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--start", "abc"}, {"--start", "-1"}, {"--duration", "0"}, {"--start", "1.2345678"},
           {"--start", "facets@3"}, {"--data", ""}}) {
    std::vector<std::string> full{"--headless"};
    full.insert(full.end(), args.begin(), args.end());
    const auto run = RunProgram(ShowPath("nebula"), full, ShowPath("nebula").parent_path());
    // Exit status 2 stands for a usage error here, as opposed to 0 for a completed run; the
    // message must also name the offending option, which is the first string of each pair.
    EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
    EXPECT_NE(run.err.find(args[0]), std::string::npos) << run.err;
  }
}

// A start at or past the end would show nothing: refused before anything runs, with the
// length it had to lie within.
TEST(StartsOutOfRange, AreUsageErrorsNamingTheLength) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string says;  // "" for a start that is accepted
  };
  pc::Ticks show = 0;
  for (const parts::Part& p : parts::kShow) show += host::PartLength(p);
  char just_inside[32];
  // One frame before the end is the target. Printing two decimals moves it by at most 5 ms, less
  // than a retrace of about 16.7 ms, so the rounded start still lies inside the show.
  std::snprintf(just_inside, sizeof just_inside, "%.2f", static_cast<double>(show - pc::kTicksPerFrame) / pc::kTicksPerSecond);
  // The pairs sit close on both sides of a limit: nebula is 19.06 s long, so 19.05 is accepted and
  // 19.07 refused, and 82.5 is just past the 82.49 s of facets. Naming parts shortens the show the
  // start is measured against, which is why 60 is too late for curtain and nebula together.
  const std::vector<Case> cases = {
      {"retrace", {"--start", "99999"}, "retrace: --start 99999: the show is " + host::LengthText(show) + " long"},
      {"retrace", {"--start", "60", "curtain", "nebula"}, "--start 60: the show is 0:33.36 long"},
      {"retrace", {"--start", "facets@400"}, "retrace: --start facets@400: facets is 1:22.49 long"},
      {"retrace", {"--start", "nebula@19.07"}, "nebula is 0:19.06 long"},
      {"facets", {"--start", "400"}, "facets: --start 400: facets is 1:22.49 long"},
      {"facets", {"--start", "facets@82.5"}, "facets is 1:22.49 long"},
      {"nebula", {"--start", "19.05"}, ""},
      {"retrace", {"--start", just_inside}, ""},
  };
  for (const Case& c : cases) {
    // The short duration keeps the accepted cases quick, since they really run; the refused ones
    // end with the usage error.
    std::vector<std::string> args{"--headless", "--duration", "0.02"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunProgram(ShowPath(c.program), args, ShowPath(c.program).parent_path());
    if (c.says.empty()) {
      EXPECT_EQ(run.status, 0) << c.program << " " << c.args[1] << ": " << run.err;
    } else {
      EXPECT_EQ(run.status, 2) << c.program << " " << c.args[1];
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
  }
}

TEST(DataFiles, FoundWithDataFromAnyFolderAndAMissingOneIsNamedWithTheFolders) {
  TempDir elsewhere;
  const auto show = ShowPath("facets").parent_path();
  // From another folder, told where the data is: the same frames as in the show folder.
  const auto log = elsewhere / "facets.log";
  auto run = RunProgram(ShowPath("facets"),
                        {"--headless", "--data", show.string(), "--duration", "3", "--frame-log", log.string()},
                        elsewhere.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Cannot open"), std::string::npos) << run.out;
  const auto rows = test_support::ReadFrameLog(log);
  ASSERT_FALSE(rows.empty());
  // The row's frame number doubles as its index in the unbroken log. Comparing the last row checks
  // the run after three seconds of frames, where a difference in the data would have had time to
  // show.
  EXPECT_TRUE(SameRow(rows.back(), UnbrokenLog("facets").at(rows.back().frame)));
  // Without (and none beside the program): the program's own message as before, and one
  // line a file naming the folders.
  run = RunProgram(test_support::ProgramAlone("marbles"), {"--headless"}, elsewhere.path());
  EXPECT_NE(run.out.find("Cannot open input file."), std::string::npos);
  for (const char* file : {"man.dot", "coil.dot", "sphere.dot", "emblem.dot"}) {
    const std::string line = std::string("marbles: data file ") + file + " not found in " + elsewhere.path().string();
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  }
}

// The whole show headless, made once for the tests below.
class WholeShow : public testing::Test {
 protected:
  // GoogleTest calls this once, before the first test of the suite. The outcome is stored instead
  // of asserted, and each test that uses the files begins by asserting status_, so a failed run is
  // reported with its error text in every one of them.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // A part that waits for a key gets it at 40 s, as its pinned log does.
    std::vector<std::string> args{"--headless", "--frame-log", (*dir_ / "show.log").string(),
                                  "--record", (*dir_ / "show.mkv").string(), "--record-scale", "1"};
    for (const parts::Part& p : parts::kShow)
      if (p.waits_for_key) args.push_back("--keys=" + std::string(p.name) + "@40000");
    const auto run = RunProgram(Retrace(), args, dir_->path());
    status_ = run.status;
    err_ = run.err;
  }
  static void TearDownTestSuite() { delete dir_; }
  static TempDir* dir_;
  static int status_;
  static std::string err_;
};
TempDir* WholeShow::dir_ = nullptr;
// Starts as a failure value, so that the tests cannot mistake a run that never took place for a
// successful one.
int WholeShow::status_ = -1;
std::string WholeShow::err_;

struct ShowRow {
  FrameLogRow row;
  std::string part;
};

// Reads the show's log, which has the columns of a program's log plus the part's name. A malformed
// line is reported as a failure and ends the reading, so the caller gets the rows before it.
std::vector<ShowRow> ReadShowLog(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "frame\tretrace\ttime_us\tstart\tpixels\tdac\tpart");
  std::vector<ShowRow> rows;
  while (std::getline(in, line)) {
    ShowRow r;
    long long frame, retrace, time_us;
    unsigned start, pixels, dac;
    char part[32] = {};
    // The width 31 leaves room in part for the terminating zero. All seven fields must convert, so
    // a line without its part name is rejected.
    if (std::sscanf(line.c_str(), "%lld\t%lld\t%lld\t%u\t%x\t%x\t%31s", &frame, &retrace, &time_us, &start, &pixels,
                    &dac, part) != 7) {
      ADD_FAILURE() << "bad line " << line;
      break;
    }
    r.row = {frame, retrace, time_us, start, pixels, dac};
    r.part = part;
    rows.push_back(r);
  }
  return rows;
}

// Runs each part's program by itself and walks its rows alongside the show's, with i carrying on
// from part to part. If a part logged 3 frames at retraces 0, 2 and 5, the next part's frame 0 is
// expected as frame 3 and its retrace 0 as retrace 6.
TEST_F(WholeShow, LogHoldsEachProgramsOwnLogCountedFromTheShowsStart) {
  ASSERT_EQ(status_, 0) << err_;
  const auto rows = ReadShowLog(dir_->path() / "show.log");
  std::size_t i = 0;
  std::int64_t frame_offset = 0, retrace_offset = 0;
  for (const std::string& part : player_test::kParts) {
    // The program's own log, with the pinned key of a part that waits for one.
    TempDir own;
    std::vector<std::string> args{"--headless", "--frame-log", (own / "own.log").string()};
    if (parts::FindPart(part)->waits_for_key) args.push_back("--keys=40000");
    ASSERT_EQ(RunProgram(ShowPath(part), args, ShowPath(part).parent_path()).status, 0);
    const auto log = test_support::ReadFrameLog(own / "own.log");
    ASSERT_FALSE(log.empty()) << part << " showed nothing";
    for (const FrameLogRow& r : log) {
      ASSERT_LT(i, rows.size());
      SCOPED_TRACE(testing::Message() << part << " frame " << r.frame);
      EXPECT_EQ(rows[i].part, part);
      EXPECT_EQ(rows[i].row.frame, r.frame + frame_offset);
      EXPECT_EQ(rows[i].row.retrace, r.retrace + retrace_offset);
      // The time is worked out from the shifted retrace number. Adding up the parts' own
      // microsecond values instead could gather rounding errors.
      EXPECT_EQ(rows[i].row.time_us, pc::RetraceMicroseconds(r.retrace + retrace_offset));
      EXPECT_EQ(rows[i].row.pixels, r.pixels);
      EXPECT_EQ(rows[i].row.dac, r.dac);
      ++i;
    }
    frame_offset += static_cast<std::int64_t>(log.size());
    // The last frame still lasts one retrace, hence the + 1; without it the next part would begin
    // on the retrace that shows this one's last frame.
    retrace_offset += log.back().retrace + 1;
  }
  // Rows left over in the show's log, beyond those of the programs, fail here.
  EXPECT_EQ(i, rows.size());
}

// Returns what the shell command writes to standard output, or an empty string if it cannot be
// started. An empty result is also how the caller learns that ffprobe is absent.
std::string Command(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

TEST_F(WholeShow, VideoHasAChapterAPartAndAsManyFramesAsTheLog) {
  ASSERT_EQ(status_, 0) << err_;
  if (Command("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
  const std::string video = (dir_->path() / "show.mkv").string();
  const std::string chapters = Command("ffprobe -v error -show_entries chapter_tags=title -of csv=p=0 '" + video + "'");
  std::string names;
  for (const std::string& part : player_test::kParts) names += part + "\n";
  // ffprobe prints one bare title a line, so this checks the names, their order and their number
  // at once.
  EXPECT_EQ(chapters, names);
  const std::string frames =
      Command("ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" +
              video + "'");
  EXPECT_EQ(std::stoll(frames), static_cast<long long>(ReadShowLog(dir_->path() / "show.log").size()));
}

TEST(WholeShowFrames, AreNumberedAcrossTheShowAndStartWhereAsked) {
  TempDir dir;
  // Two parts from the second's 10th second, for one second.
  const auto run = RunProgram(Retrace(),
                              {"--headless", "nebula", "curtain", "--start", "curtain@10", "--duration", "1",
                               "--frames", (dir / "frames").string(), "--frame-log", (dir / "show.log").string()},
                              dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = ReadShowLog(dir / "show.log");
  const std::int64_t nebula_frames = static_cast<std::int64_t>(UnbrokenLog("nebula").size());
  const auto first = RowFrom("curtain", 10'000 * kMs);
  ASSERT_TRUE(first);
  ASSERT_FALSE(rows.empty());
  // nebula comes first in the list but is not shown, as the start lies in curtain. Its frames
  // count in the numbering all the same.
  EXPECT_EQ(rows.front().row.frame, nebula_frames + first->frame);
  EXPECT_EQ(rows.front().row.pixels, first->pixels);
  std::size_t pngs = 0;
  for (const auto& r : rows) {
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(r.row.frame));
    const auto png = test_support::ReadIndexedPng(dir / "frames" / name);
    // The log's pixels column is the CRC-32 of the frame's palette indexes, so the picture is
    // checked without regard to its colours.
    EXPECT_EQ(test_support::Crc32(png.pixels.data(), png.pixels.size()), r.row.pixels) << name;
    ++pngs;
  }
  // The loop found a picture for each row; equal counts show that the folder holds nothing besides
  // those.
  EXPECT_EQ(pngs, static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir / "frames"),
                                                         std::filesystem::directory_iterator())));
  // One second of display time: the frames whose retraces start in it.
  std::size_t expected = 0;
  for (const auto& r : UnbrokenLog("curtain")) {
    const pc::Ticks t = pc::RetraceStart(r.retrace);
    if (t >= 10'000 * kMs && t < 11'000 * kMs) ++expected;
  }
  EXPECT_EQ(rows.size(), expected);
}

TEST(WholeShowFrames, StartCountedFromTheShowsStartFallsInTheRightPart) {
  TempDir dir;
  const auto run = RunProgram(Retrace(),
                              {"--headless", "nebula", "curtain", "--start", "25", "--duration", "0.5", "--frame-log",
                               (dir / "show.log").string()},
                              dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = ReadShowLog(dir / "show.log");
  ASSERT_FALSE(rows.empty());
  // nebula lasts to the end of its last frame; curtain's time line follows on.
  const pc::Ticks nebula = pc::RetraceStart(UnbrokenLog("nebula").back().retrace + 1);
  // With nebula about 19.06 s long, 25 s into the show is about 5.94 s into curtain.
  const auto first = RowFrom("curtain", 25 * pc::kTicksPerSecond - nebula);
  ASSERT_TRUE(first);
  EXPECT_EQ(rows.front().part, "curtain");
  EXPECT_EQ(rows.front().row.pixels, first->pixels);
  // Dividing by the ticks of a frame turns nebula's length into retraces, the amount by which
  // curtain's own retrace numbers are shifted in the show's log.
  EXPECT_EQ(rows.front().row.retrace, first->retrace + nebula / pc::kTicksPerFrame);
  EXPECT_GE(rows.front().row.time_us, 25'000'000);
}

// Takes the same moment by two routes, a player session started at 12.345 s and a headless clip
// run, and compares the two PNG files byte for byte. The clip's 0.01 s is shorter than a retrace,
// so at most one retrace can start within it.
TEST(Screenshot, EqualsTheFramesPngOfThatFrame) {
  TempDir dir;
  host::player::Session session({{"marbles", ShowPath("marbles"), {"--data=" + ShowPath("marbles").parent_path().string()}}});
  std::string error;
  ASSERT_TRUE(session.Start(0, 12'345 * kMs, true, &error)) << error;
  const auto path = host::player::SaveScreenshot(session.shown(), "marbles", 2, dir.path());
  EXPECT_EQ(path.filename(), host::player::ScreenshotName("marbles", session.shown().retrace) + ".png");
  EXPECT_TRUE(std::filesystem::exists(dir / (host::player::ScreenshotName("marbles", session.shown().retrace) + "-x2.png")));
  // The --frames PNG of the same frame, from a clip run.
  const auto run = RunProgram(ShowPath("marbles"),
                              {"--headless", "--start", "12.345", "--duration", "0.01", "--frames", (dir / "f").string()},
                              ShowPath("marbles").parent_path());
  ASSERT_EQ(run.status, 0) << run.err;
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(session.shown().index));
  EXPECT_EQ(test_support::ReadFile(path), test_support::ReadFile(dir / "f" / name));
}

// Each part's line: what it shows, and the length its processes found, which must be the
// one the list says.
TEST(List, NamesEachPartWithWhatItShowsAndItsLength) {
  const auto run = RunProgram(Retrace(), {"--list"}, std::filesystem::temp_directory_path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected;
  for (const parts::Part& p : parts::kShow) {
    // Adding half a second before the division rounds to the nearest second: 82.49 s becomes 82,
    // printed as 1:22.
    const long long s = (host::PartLength(p) + pc::kTicksPerSecond / 2) / pc::kTicksPerSecond;
    char line[256];
    std::snprintf(line, sizeof line, "%-9s %3lld:%02lld  %s\n", std::string(p.name).c_str(), s / 60, s % 60,
                  std::string(p.shows).c_str());
    expected += line;
  }
  EXPECT_EQ(run.out, expected);
  // The expected text above is built from the same table of parts, so this literal line also pins
  // the layout, a length and a description independently of it.
  EXPECT_NE(run.out.find("facets      1:22  twelve scenes of flat-shaded 3D polygon objects\n"), std::string::npos);
  EXPECT_EQ(RunProgram(Retrace(), {"--list", "sparkles"}, std::filesystem::temp_directory_path()).status, 2);
}

}  // namespace
