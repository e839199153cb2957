// Recordings made by real processes, checked with FFmpeg's own tools.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "tests/support/support.h"

namespace {

using test_support::RunProgram;
using test_support::TempDir;

// Runs the probe and a few show programs as child processes that record into a fresh temporary
// folder, then judges them by exit status, messages, the files left behind and what ffprobe and
// ffmpeg read back. Settings reach the children through environment variables, which stay set in
// this process until they are overwritten. Where exact colours matter, the same run also writes
// its frames as PNG files, and the decoded video is compared with those.
const std::string kModule = std::string(RETRACE_SHOW_DIR) + "/retrace-video.so";

using test_support::Capture;

// Single quotes keep the shell from splitting or expanding a path. A path that holds a single
// quote itself would end the quoting early, so none may be passed.
std::string Quoted(const std::filesystem::path& p) {
  std::string quoted(1, '\'');
  quoted.append(p.string()).push_back('\'');
  return quoted;
}

// Returns one key=value line per entry, in ffprobe's own order and not in the order asked for: the
// MP4 test names pix_fmt before width, yet expects it after height.
std::string Probe(const std::filesystem::path& file, const std::string& entries) {
  return Capture("ffprobe -v error -count_frames -select_streams v:0 -of default=noprint_wrappers=1 -show_entries "
                 "stream=" + entries + " " + Quoted(file));
}

std::string Frames(const std::filesystem::path& file) { return Probe(file, "nb_read_frames"); }

// The recording's frames as 8-bit RGB, converted as the stream is tagged (BT.709, TV range).
std::string DecodeRgb(const std::filesystem::path& file) {
  // The neighbor flag repeats colour samples instead of blending them, so colours do not bleed
  // across the edges of enlarged pixels. The raw bytes arrive in a string, whose size tells the
  // number of frames.
  return Capture("ffmpeg -v error -i " + Quoted(file) +
                 " -vf scale=in_color_matrix=bt709:in_range=tv:flags=neighbor"
                 " -f rawvideo -pix_fmt rgb24 -");
}

// Names in `dir` other than those listed: what a run left behind.
std::vector<std::string> Leftovers(const std::filesystem::path& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> extra;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Only surplus names are reported. An expected file that is missing goes unnoticed here, so
    // tests check for it separately, mostly by counting its frames.
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
  }
  return extra;
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
      GTEST_SKIP() << "FFmpeg's tools are not installed";
    // The probe is not in the show folder: point it at the module there.
    setenv("RETRACE_VIDEO_MODULE", kModule.c_str(), 1);
  }
  // The child works inside the temporary folder, so relative names in the arguments land there.
  // The mode is set on each call, which keeps one run's mode from leaking into the next.
  test_support::RunResult Run(const std::vector<std::string>& args, const char* mode = "draw") {
    setenv("PROBE_MODE", mode, 1);
    return RunProgram(RETRACE_PROBE, args, dir.path());
  }
  TempDir dir;
};

TEST_F(Recording, LosslessVideoHoldsExactlyTheDisplayedFrames) {
  const auto r = Run({"--headless", "--record", "show.mkv", "--record-scale", "2", "--frames", "frames"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Probe(dir / "show.mkv", "codec_name,width,height,r_frame_rate,nb_read_frames"),
            "codec_name=ffv1\nwidth=640\nheight=480\nr_frame_rate=5035/84\nnb_read_frames=7\n");
  const std::string rgb = Capture("ffmpeg -v error -i '" + (dir / "show.mkv").string() + "' -f rawvideo -pix_fmt rgb24 -");
  constexpr std::size_t kFrameBytes = 640 * 480 * 3;
  ASSERT_EQ(rgb.size(), 7 * kFrameBytes);
  for (int f = 0; f < 7; ++f) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", f);
    const auto png = test_support::ReadIndexedPng(dir / "frames" / name);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        // Each source pixel covers 2 x 2 recorded ones: x = 5, y = 3 looks up index 1 * 320 + 2 =
        // 322.
        const std::uint8_t index = png.pixels[(y / 2) * 320 + x / 2];
        for (int c = 0; c < 3; ++c) {
          // In frame 1 the same pixel starts at byte 921600 + (3 * 640 + 5) * 3 = 927375. Without
          // the cast, a component above 127 could come out negative where char is signed.
          const auto got = static_cast<std::uint8_t>(rgb[f * kFrameBytes + (y * 640 + x) * 3 + c]);
          ASSERT_EQ(got, png.palette[3 * index + c]) << "frame " << f << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(Recording, Mp4IsH264ThatBrowsersPlay) {
  // Each quality: 8-bit 4:2:0 in a profile every browser decodes, at the display's rate;
  // the default size is scale 4, where the 2 x 2 colour blocks lie inside the pixels.
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{}, "codec_name=h264\nprofile=High\nwidth=1280\nheight=960\npix_fmt=yuv420p\n"},
      {{"--record-quality", "share", "--record-scale", "3"},
       "codec_name=h264\nprofile=High\nwidth=960\nheight=720\npix_fmt=yuv420p\n"},
      {{"--record-quality", "fast"}, "codec_name=h264\nprofile=Constrained Baseline\nwidth=1280\nheight=960\npix_fmt=yuv420p\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--headless", "--record", "show.mp4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The rate and frame count are the same for each quality, so they are appended here and the
    // table holds only what differs.
    EXPECT_EQ(Probe(dir / "show.mp4", "codec_name,profile,pix_fmt,width,height,r_frame_rate,nb_read_frames"),
              std::string(c.expected) + "r_frame_rate=5035/84\nnb_read_frames=7\n")
        << testing::PrintToString(c.args);
  }
}

// The colours of every decoded H.264 frame against the frame as displayed: at least
// 45 dB PSNR over the three components.
TEST_F(Recording, H264FramesDecodeToTheDisplayedColours) {
  for (const char* quality : {"share", "fast"}) {
    // Clears the PNG files of the previous quality, so the comparison below can only use frames
    // written by this run.
    std::filesystem::remove_all(dir / "frames");
    const auto r = Run({"--headless", "--record", "show.mp4", "--record-quality", quality, "--frames", "frames"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string rgb = DecodeRgb(dir / "show.mp4");
    constexpr int kWidth = 1280, kHeight = 960;
    constexpr std::size_t kFrameBytes = kWidth * kHeight * 3;
    ASSERT_EQ(rgb.size(), 7 * kFrameBytes) << quality;
    for (int f = 0; f < 7; ++f) {
      char name[16];
      std::snprintf(name, sizeof name, "%06d.png", f);
      const auto png = test_support::ReadIndexedPng(dir / "frames" / name);
      double squared = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::uint8_t index = png.pixels[(y / 4) * 320 + x / 4];
          for (int c = 0; c < 3; ++c) {
            // Both operands are promoted to int before the subtraction, so a darker decoded value
            // gives a negative difference instead of wrapping.
            const int d = static_cast<std::uint8_t>(rgb[f * kFrameBytes + (y * kWidth + x) * 3 + c]) -
                          png.palette[3 * index + c];
            squared += d * d;
          }
        }
      }
      const double mse = squared / (kWidth * kHeight * 3.0);
      // 45 dB allows a mean squared error of about 2.06, or roughly 1.4 levels per component. An
      // exact frame has an error of zero and no finite PSNR, so it counts as 99.
      const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
      EXPECT_GE(psnr, 45.0) << quality << " frame " << f;
    }
  }
}

TEST_F(Recording, ExitDeepInsideLeavesAPlayableFile) {
  for (const char* name : {"cut.mp4", "cut.mkv"}) {
    const auto r = Run({"--headless", "--record", name}, "exit");
    EXPECT_EQ(r.status, 5);
    // An MP4 without its index cannot be read at all, so a count of 4 shows that the file was
    // finished although the program exited early.
    EXPECT_EQ(Frames(dir / name), "nb_read_frames=4\n") << name;
  }
  EXPECT_EQ(Leftovers(dir.path(), {"cut.mp4", "cut.mkv"}), std::vector<std::string>{});
}

TEST_F(Recording, UnusableRecordingsFailBeforeAnythingRuns) {
  std::filesystem::create_directory(dir / "folder.mp4");
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--record", "no/such/folder/show.mp4"}, "no/such/folder/show.mp4: there is no folder no/such/folder"},
      {{"--record", "show.avi"}, "show.avi: the file name must end in .mp4"},
      {{"--record", "show"}, "show: the file name must end in .mp4"},
      {{"--record", "folder.mp4"}, "folder.mp4: Is a directory"},
      {{"--record", "show.mp4", "--record-quality", "lossless"}, "show.mp4: a lossless recording is a .mkv file"},
      {{"--record", "show.mp4", "--record-quality", "best"}, "--record-quality takes fast, share or lossless"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Run(args, "keys");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "") << "the program ran";
    const auto at = r.err.find(c.reason);
    EXPECT_NE(at, std::string::npos) << r.err;
    // Looks for a second copy after the first. If the first search found nothing, at + 1 wraps to
    // 0 and the whole text is searched again without a hit, so only the check above fails.
    EXPECT_EQ(r.err.find(c.reason, at + 1), std::string::npos) << "said twice: " << r.err;
  }
  EXPECT_EQ(Leftovers(dir.path(), {"folder.mp4"}), std::vector<std::string>{});
}

TEST_F(Recording, AFullDiskIsAFailureNotASuccess) {
  // /dev/full accepts the open and fails every write with "no space left"; a device is
  // written directly, never replaced or removed.
  std::filesystem::create_symlink("/dev/full", dir / "full.mkv");
  const auto r = Run({"--headless", "--record", "full.mkv"});
  EXPECT_EQ(r.status, 3);  // a capture that failed
  const std::string reason = "recording full.mkv: cannot write the header: No space left on device";
  EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("No space", r.err.find("No space") + 1), std::string::npos) << "said twice: " << r.err;
  // is_symlink looks at the link itself. Had a finished file been renamed over the name, a regular
  // file would be here instead.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "full.mkv"));
}

// FFmpeg reads a prefix such as "pipe:" or "file:" as a protocol, and pipe:1 means standard
// output. Empty output and a readable file under the full name show that the name was taken
// literally.
TEST_F(Recording, AFileNameIsNeverAProtocol) {
  for (const char* name : {"take:1.mkv", "pipe:1.mkv", "file:x.mp4"}) {
    const auto r = Run({"--headless", "--record", name});
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(Frames(dir / name), "nb_read_frames=7\n") << name;
  }
}

TEST_F(Recording, AFileIsReplacedWholeAndTheLaterRunWins) {
  {
    std::ofstream old(dir / "show.mkv");
    old << "an older file, longer than nothing";
  }
  // Two runs onto one name at once: each writes its own temporary file, the later rename wins.
  auto one = std::async(std::launch::async, [&] { return RunProgram(RETRACE_PROBE, {"--headless", "--record", "show.mkv"}, dir.path()); });
  const auto two = Run({"--headless", "--record", "show.mkv"});
  // Both runs must have ended before the folder and the file are examined, or a temporary file
  // still in use would count as left over.
  const auto first = one.get();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(Frames(dir / "show.mkv"), "nb_read_frames=7\n");
  EXPECT_EQ(Leftovers(dir.path(), {"show.mkv"}), std::vector<std::string>{});
  struct stat st {};
  ASSERT_EQ(stat((dir / "show.mkv").c_str(), &st), 0);
  // The mask can only be read by setting it, so it is put back at once. This waits until both runs
  // are over, since a child started in between would inherit a mask of 0. With a mask of 022 the
  // file must have mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Recording, AFifoIsWrittenAndKept) {
  // MP4 cannot rewind a FIFO: it is written fragmented, which players and browsers read.
  for (const char* name : {"show.mkv", "show.mp4"}) {
    ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
    const std::filesystem::path copy = dir / (std::string("copy-") + name);
    // Opening a FIFO blocks until the other end is opened too, so cat needs its own thread. It
    // ends when the recorder closes the FIFO, and its copy is what ffprobe examines, as a FIFO's
    // data can be read only once.
    auto reader = std::async(std::launch::async, [&] { return std::system(("cat " + Quoted(dir / name) + " > " + Quoted(copy)).c_str()); });
    const auto r = Run({"--headless", "--record", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reader.get(), 0);
    EXPECT_EQ(Frames(copy), "nb_read_frames=7\n") << name;
    struct stat st {};
    ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
  }
}

TEST_F(Recording, ARunThatShowsNothingLeavesOneBlackFrame) {
  // curtain without its pictures says so and ends before its first frame.
  for (const char* name : {"none.mp4", "none.mkv"}) {
    const auto r = RunProgram(test_support::ProgramAlone("curtain"), {"--headless", "--record", name}, dir.path());
    EXPECT_EQ(Frames(dir / name), "nb_read_frames=1\n") << name << ": " << r.err;
    const std::string rgb = DecodeRgb(dir / name);
    // Exactly one frame of 3686400 bytes. This must stop the test on a mismatch, because the
    // search below dereferences its result and an empty string has no largest byte.
    ASSERT_EQ(rgb.size(), 1280u * 960 * 3) << name;
    const bool lossless = std::string(name).ends_with(".mkv");
    // Compares as unsigned: where char is signed, a bright 200 would rank below 0 and go unseen.
    const auto brightest = static_cast<std::uint8_t>(*std::max_element(rgb.begin(), rgb.end(), [](char a, char b) {
      return static_cast<std::uint8_t>(a) < static_cast<std::uint8_t>(b);
    }));
    // The lossless file must be exactly black; H.264 may be off by up to two levels.
    EXPECT_LE(brightest, lossless ? 0 : 2) << name;
  }
}

// A run that records nothing maps no FFmpeg library; one that records does (so the
// check can fail). The loader's own account of what it loaded, dlopen included.
TEST_F(Recording, OnlyARecordingLoadsTheVideoLibraries) {
  struct Case {
    std::filesystem::path program;
    std::string args;
    bool loads;
  } cases[] = {
      {test_support::ShowPath("facets"), "--version", false},
      {test_support::ShowPath("facets"), "--headless --frame-log log.tsv", false},
      {RETRACE_PROBE, "--headless --frame-log log.tsv --frames frames", false},
      {RETRACE_PROBE, "--headless --record show.mkv", true},
  };
  for (const Case& c : cases) {
    // The order of the redirections matters: standard error first goes to the captured pipe, then
    // standard output alone is dropped. The loader writes its LD_DEBUG report to standard error.
    const std::string log = Capture("cd " + Quoted(dir.path()) + " && PROBE_MODE=draw LD_DEBUG=files " +
                                    Quoted(c.program) + " " + c.args + " 2>&1 >/dev/null");
    // Without this check an empty log would pass the cases that expect no library.
    EXPECT_NE(log.find("calling init"), std::string::npos) << "no loader output";
    EXPECT_EQ(log.find("libavcodec") != std::string::npos, c.loads) << c.program << " " << c.args;
    EXPECT_EQ(log.find("libx264") != std::string::npos, c.loads) << c.program << " " << c.args;
  }
}

TEST_F(Recording, AMissingModuleIsAClearMessage) {
  {
    std::ofstream broken(dir / "broken.so");
    // The block closes the stream, so the text is on disk before the loader opens the file. The
    // file exists but is no library, which must give another message than a missing one.
    broken << "not a shared library";
  }
  struct Case {
    std::string module;
    const char* says;
  } cases[] = {
      {(dir / "nowhere.so").string(), "the video module retrace-video.so is missing"},
      {(dir / "broken.so").string(), "cannot load the video module"},
  };
  for (const Case& c : cases) {
    // Overrides the path from SetUp, which sets the real module again before the next test.
    setenv("RETRACE_VIDEO_MODULE", c.module.c_str(), 1);
    const auto r = Run({"--headless", "--record", "show.mp4"}, "keys");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "show.mp4"));
  }
  EXPECT_EQ(Leftovers(dir.path(), {"broken.so"}), std::vector<std::string>{});
}

}  // namespace
