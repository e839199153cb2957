// The output file of a recording and the sink's waits, in process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "host/capture/sink_error.h"
#include "host/capture/output_descriptor.h"
#include "host/capture/video_sink.h"
#include "tests/support/support.h"

namespace {

using host::OutputDescriptor;
using test_support::TempDir;

bool IsFifo(const std::filesystem::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(VideoOutputFile, AFileAppearsOnlyWhenCommittedAndWhole) {
  TempDir dir;
  const std::string path = (dir / "show.mkv").string();
  {
    OutputDescriptor file(path, nullptr);
    ASSERT_GE(file.fd(), 3);
    ASSERT_EQ(write(file.fd(), "abc", 3), 3);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a reader would see half a file";
    file.Commit();
  }
  EXPECT_EQ(test_support::ReadFile(path), "abc");
  {
    OutputDescriptor file(path, nullptr);
    ASSERT_EQ(write(file.fd(), "new", 3), 3);
    // Goes without Commit: the old file stays as it was, no temporary is left.
  }
  EXPECT_EQ(test_support::ReadFile(path), "abc");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(VideoOutputFile, NeverTakesTheStandardStreams) {
  // In a child with standard output closed: the next descriptor would be 1.
  TempDir dir;
  const pid_t pid = fork();
  if (pid == 0) {
    close(STDOUT_FILENO);
    OutputDescriptor file((dir / "show.mkv").string(), nullptr);
    _exit(file.fd() >= 3 && fcntl(STDOUT_FILENO, F_GETFD) < 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(VideoOutputFile, AFifoWaitsForAReaderUntilStoppedAndIsNeverRemoved) {
  TempDir dir;
  const std::string path = (dir / "show.mkv").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  auto opening = std::async(std::launch::async, [&] {
    try {
      OutputDescriptor file(path, [&] { return stop.load(); });
      return std::string("opened without a reader");
    } catch (const host::SinkError& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(opening.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  stop = true;
  ASSERT_EQ(opening.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(opening.get(), path + ": stopped while waiting for a reader");
  {
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OutputDescriptor file(path, nullptr);
    EXPECT_FALSE(file.regular());
    file.Discard();
    close(reader);
  }
  EXPECT_TRUE(IsFifo(path));
}

class StalledSink : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("RETRACE_VIDEO_MODULE", RETRACE_SHOW_DIR "/retrace-video.so", 1);
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    // A reader that holds the FIFO open and never reads: every write blocks once the
    // pipe is full.
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader_, 0);
  }
  void TearDown() override {
    if (reader_ >= 0) close(reader_);
  }
  // Feeds changing frames until OnFrame has blocked for a while; returns the thread's result.
  std::future<std::string> FeedUntilBlocked(host::VideoSink& sink) {
    auto feeding = std::async(std::launch::async, [&sink, this] {
      try {
        for (int n = 1; n < 100000 && !done_; ++n) {
          for (auto& p : pixels_) p = static_cast<std::uint8_t>(p * 31 + n + 7);
          pc::Frame frame{n, n, 0, pixels_, dac_, &rgb_};
          sink.OnFrame(frame);
        }
        sink.Finish();
        return std::string("finished");
      } catch (const host::SinkError& e) {
        return std::string(e.what());
      }
    });
    return feeding;
  }
  TempDir dir_;
  std::string path_ = (dir_ / "show.mkv").string();
  int reader_ = -1;
  std::atomic<bool> done_{false};
  std::array<std::uint8_t, pc::kScreenPixels> pixels_{};
  std::array<std::uint8_t, pc::kPaletteBytes> dac_{};
  pc::RgbPalette rgb_ = [] {
    pc::RgbPalette p;
    for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    return p;
  }();
};

// Without a stop, a blocked output holds the run (as any writer to a full pipe); Abandon
// or a stop request ends it within a second, reported as a failure.
TEST_F(StalledSink, AbandonEndsABlockedRecording) {
  host::VideoSink sink({path_, 1, "", nullptr});
  auto feeding = FeedUntilBlocked(sink);
  ASSERT_EQ(feeding.wait_for(std::chrono::seconds(1)), std::future_status::timeout) << feeding.get();
  sink.Abandon();
  ASSERT_EQ(feeding.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  done_ = true;
  EXPECT_NE(feeding.get().find("recording " + path_ + ": "), std::string::npos);
  EXPECT_TRUE(IsFifo(path_));
}

TEST_F(StalledSink, AStopRequestEndsABlockedRecording) {
  std::atomic<bool> stop{false};
  host::VideoSink sink({path_, 1, "", [&] { return stop.load(); }});
  auto feeding = FeedUntilBlocked(sink);
  ASSERT_EQ(feeding.wait_for(std::chrono::seconds(1)), std::future_status::timeout) << feeding.get();
  stop = true;
  done_ = true;  // the run ends: the feeder goes on to Finish
  ASSERT_EQ(feeding.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const std::string said = feeding.get();
  EXPECT_EQ(said.rfind("recording " + path_ + ": ", 0), 0u) << said;
  EXPECT_NE(said.find("nobody reads it"), std::string::npos) << said;
  EXPECT_TRUE(IsFifo(path_));
}

}  // namespace
