// Recordings, checked with FFmpeg's own tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/support.h"

namespace {

using test_support::RunProgram;
using test_support::TempDir;

std::string Capture(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

std::string Probe(const std::filesystem::path& file, const std::string& entries) {
  return Capture("ffprobe -v error -count_frames -select_streams v:0 -of default=noprint_wrappers=1 -show_entries "
                 "stream=" + entries + " '" + file.string() + "'");
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
      GTEST_SKIP() << "FFmpeg's tools are not installed";
  }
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
        const std::uint8_t index = png.pixels[(y / 2) * 320 + x / 2];
        for (int c = 0; c < 3; ++c) {
          const auto got = static_cast<std::uint8_t>(rgb[f * kFrameBytes + (y * 640 + x) * 3 + c]);
          ASSERT_EQ(got, png.palette[3 * index + c]) << "frame " << f << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(Recording, Mp4IsH264AtTheDisplaysRate) {
  const auto r = Run({"--headless", "--record", "show.mp4"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 8-bit 4:2:0 in a profile every browser decodes.
  EXPECT_EQ(Probe(dir / "show.mp4", "codec_name,profile,pix_fmt,width,height,r_frame_rate,nb_read_frames"),
            "codec_name=h264\nprofile=Constrained Baseline\nwidth=960\nheight=720\npix_fmt=yuv420p\n"
            "r_frame_rate=5035/84\nnb_read_frames=7\n");
}

TEST_F(Recording, ExitDeepInsideLeavesAPlayableFile) {
  for (const char* name : {"cut.mp4", "cut.mkv"}) {
    const auto r = Run({"--headless", "--record", name}, "exit");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(Probe(dir / name, "nb_read_frames"), "nb_read_frames=4\n") << name;
  }
}

TEST_F(Recording, UnusablePathsFailBeforeAnythingRuns) {
  for (const char* path : {"no/such/folder/show.mp4", "show.avi"}) {
    const auto r = Run({"--headless", "--record", path});
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_NE(r.err.find("recording"), std::string::npos) << r.err;
  }
}

TEST_F(Recording, AFullDiskIsAFailureNotASuccess) {
  // /dev/full accepts the open and fails every write with "no space left".
  std::filesystem::create_symlink("/dev/full", dir / "full.mkv");
  const auto r = Run({"--headless", "--record", "full.mkv"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

}  // namespace
