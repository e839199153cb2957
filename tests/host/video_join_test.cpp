// Joining part recordings into one video with a chapter a part.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "host/capture/sink_error.h"
#include "host/capture/join_recordings.h"
#include "tests/support/support.h"

namespace {

using host::video::JoinRecordings;
using test_support::TempDir;

using test_support::Capture;

// Records short parts with the probe program in a temporary folder, joins them in this process
// with JoinRecordings, and checks the result with FFmpeg's tools or the refusal by its message.
// The parts must be recorded before the join, which reads finished files. Parts and joined files
// share one folder, so the refusal test can also look there for leftovers.
class Join : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ffprobe >/dev/null") != 0) GTEST_SKIP() << "FFmpeg's tools are not installed";
    setenv("RETRACE_VIDEO_MODULE", RETRACE_SHOW_DIR "/retrace-video.so", 1);
  }
  // The probe runs inside the folder under a relative name; the full path is returned because the
  // join runs in this process. Status 5 is accepted since the "exit" mode ends with it. ASSERT
  // cannot be used in a function that returns a value, hence EXPECT.
  std::string Record(const std::string& name, const std::string& mode, const std::vector<std::string>& extra = {}) {
    setenv("PROBE_MODE", mode.c_str(), 1);
    std::vector<std::string> args{"--headless", "--record", name};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = test_support::RunProgram(RETRACE_PROBE, args, dir.path());
    EXPECT_TRUE(r.status == 0 || r.status == 5) << r.err;
    return (dir / name).string();
  }
  // -count_frames reads the stream through to fill nb_read_frames, so the number does not rest on
  // what a header claims.
  std::string Probe(const std::string& file, const std::string& what) {
    return Capture("ffprobe -v error -count_frames -select_streams v:0 -of default=noprint_wrappers=1 " + what + " '" +
                   file + "'");
  }
  TempDir dir;
};

TEST_F(Join, PartsFollowEachOtherAsNamedChapters) {
  for (const std::string ext : {".mp4", ".mkv"}) {
    // 7 frames, 4 frames (ended by exit), 7 frames.
    const std::vector<host::video::RecordingPart> parts{{Record("a" + ext, "draw"), "first part"},
                                                        {Record("b" + ext, "exit"), "second"},
                                                        {Record("c" + ext, "draw"), "third"}};
    const std::string out = (dir / ("show" + ext)).string();
    JoinRecordings(parts, out);
    EXPECT_EQ(Probe(out, "-show_entries stream=codec_name,nb_read_frames"),
              std::string("codec_name=") + (ext == ".mp4" ? "h264" : "ffv1") + "\nnb_read_frames=18\n");
    // Each chapter starts where the part before ends: 7 and 4 frames of 84/5035 s.
    const std::string chapters = Capture("ffprobe -v error -of csv=p=0 -show_entries chapter=start_time,end_time:chapter_tags=title '" + out + "'");
    // The containers keep times in milliseconds: each part may round by one.
    const double kFrame = 84.0 / 5035;
    // In seconds the chapters meet at about 0.1168 and 0.1835 and end at 0.3003. A frame lasts
    // about 0.0167, so the tolerance of 0.004 lets rounding pass but catches a chapter that is one
    // frame off.
    const struct {
      double start, end;
      const char* title;
    } expected[] = {{0, 7 * kFrame, "first part"}, {7 * kFrame, 11 * kFrame, "second"}, {11 * kFrame, 18 * kFrame, "third"}};
    std::istringstream lines(chapters);
    std::string line;
    for (const auto& e : expected) {
      ASSERT_TRUE(std::getline(lines, line)) << ext << ": " << chapters;
      double start = 0, end = 0;
      char title[64] = {};
      // A title may hold a space, as "first part" does, so it is read to the end of the line and
      // not with %s; 63 leaves room for the terminator.
      ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%63[^\n]", &start, &end, title), 3) << line;
      EXPECT_NEAR(start, e.start, 0.004) << ext << ": " << line;
      EXPECT_NEAR(end, e.end, 0.004) << ext << ": " << line;
      EXPECT_STREQ(title, e.title) << ext;
    }
    EXPECT_FALSE(std::getline(lines, line)) << ext << ": " << chapters;
    // The whole file decodes without an error.
    EXPECT_EQ(Capture("ffmpeg -v error -i '" + out + "' -f null - 2>&1"), "") << ext;
  }
}

TEST_F(Join, PartsThatDoNotMatchAreRefusedAndLeaveNothing) {
  const std::string a = Record("a.mp4", "draw");
  // Scale 2 gives 640 x 480 where the default scale 4 gives 1280 x 960, so only the picture size
  // sets this part apart.
  const std::string small = Record("small.mp4", "draw", {"--record-scale", "2"});
  const std::string lossless = Record("l.mkv", "draw");
  struct Case {
    std::vector<host::video::RecordingPart> parts;
    std::string output;
    std::string says;
  } cases[] = {
      {{{a, "a"}, {small, "small"}}, "show.mp4", small + ": recorded in another format than " + a},
      {{{a, "a"}, {(dir / "none.mp4").string(), "none"}}, "show.mp4", (dir / "none.mp4").string() + ": No such file"},
      {{{a, "a"}}, "show.avi", "the file name must end in .mp4 or .mkv"},
      {{}, "show.mp4", "no part to join"},
      {{{lossless, "l"}}, "show.mp4", "joining into"},
      {{{(dir / "a.mp4.txt").string(), "text"}}, "show.mp4", "a.mp4.txt: not a recording"},
  };
  {
    std::FILE* f = std::fopen((dir / "a.mp4.txt").c_str(), "w");
    std::fputs("#EXTM3U\nhttp://example.invalid/x.ts\n", f);
    // Closing writes out the buffered text; the join must find the playlist, not an empty file.
    std::fclose(f);
  }
  for (const Case& c : cases) {
    const std::string out = (dir / c.output).string();
    try {
      JoinRecordings(c.parts, out);
      ADD_FAILURE() << "joined " << c.output;
    } catch (const host::SinkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    // Checked in each round because most cases share the name show.mp4, and a file left by one
    // would be blamed on another.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // A temporary file is recognised by its leading dot; the recorded parts have none and may stay.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "left " << entry.path();
}

}  // namespace
