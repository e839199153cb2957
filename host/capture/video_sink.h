// Records every displayed frame to a video file at the display's exact rate of
// 25 175 000 / 420 000 frames a second, scaled up by a whole factor with nearest-neighbour.
// The container comes from the name's extension (.mp4 or .mkv), the codec from the
// quality (see host/video/module_api.h). FFmpeg lives in the video module, loaded when
// the first sink is made. Frames are converted and encoded on a thread of their own, so
// that the emulation runs on while the encoder works.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/capture.h"
#include "pc/frame.h"

namespace host {

class OutputDescriptor;
namespace video {
class Encoder;
}  // namespace video

struct VideoSettings {
  std::string path;
  int scale = 4;
  std::string quality;  // "fast", "share", "lossless"; empty: share for .mp4, lossless for .mkv
  // Asked while the sink waits on a blocked output (a FIFO or device nobody reads): once
  // it is true, a write that makes no progress for half a second gives the output up, so
  // that a stop ends the run within a second. A regular file is never given up, however
  // slow the encoder. Called from the sink's encoding thread too: it must be
  // thread-safe (reading an atomic or sig_atomic_t flag is).
  std::function<bool()> stop_requested;
  int cores = 0;  // the cores the encoder may use; 0: every core this process may run on
  // Says what it wrote when it is finished (on a terminal), as this program; "": nothing.
  std::string report_as = {};
};

// What is wrong with recording to `path` at `quality` (as VideoSettings has them): its
// container or the quality; "" when both are right. Checked before anything runs.
std::string RecordingChoiceProblem(const std::string& path, const std::string& quality);

class VideoSink final : public Capture {
 public:
  // Checks the name and the quality, loads the video module and opens the file and the
  // encoder; throws SinkError naming the file and the reason when it cannot.
  explicit VideoSink(VideoSettings settings);
  ~VideoSink() override;  // an unfinished recording is abandoned: its temporary file goes
  VideoSink(const VideoSink&) = delete;
  VideoSink& operator=(const VideoSink&) = delete;

  // Queues the frame; waits while the queue is full. Throws SinkError once encoding or
  // writing has failed (the message is then not repeated by Finish).
  void OnFrame(const pc::Frame& frame) override;

  // Encodes every frame queued so far, completes the file and puts it in place (a
  // recording of no frame gets one black frame). Call it from the thread that calls
  // OnFrame, from any ending; calls after the first do nothing. Throws SinkError when
  // the file could not be completed; the partial file is then removed (a FIFO or device
  // is left alone).
  void Finish() override;

  // Gives the recording up: waits and blocked writes end within 50 ms, Finish then
  // reports the recording as incomplete. Safe from any thread and from a signal
  // handler (it only sets a lock-free flag).
  void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }

 private:
  struct QueuedFrame;
  void EncodeQueuedFrames();
  void StopWorker();
  bool GiveUp(std::int64_t stalled_ms) const;
  // Waits for `ready` in short slices, giving up as GiveUp says; false when it gave up.
  template <typename Ready>
  bool WaitFor(std::unique_lock<std::mutex>& lock, Ready ready);

  VideoSettings settings_;
  std::int64_t frames_ = 0;  // queued, and so encoded unless the recording fails
  std::int64_t first_retrace_ = -1, last_retrace_ = -1;
  std::unique_ptr<OutputDescriptor> file_;
  std::unique_ptr<video::Encoder> encoder_;
  std::atomic<bool> abandoned_{false};
  // When the encoder's current write began to block (EAGAIN on a FIFO or device); 0 while
  // no write is blocked.
  std::atomic<std::int64_t> write_blocked_since_ms_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<QueuedFrame>> queue_;
  std::vector<std::unique_ptr<QueuedFrame>> spare_;
  bool stopping_ = false;
  std::string failure_;            // why encoding or writing failed; empty while all is well
  bool failure_reported_ = false;  // already thrown from OnFrame
  bool finished_ = false;
  std::int64_t dropped_ = 0;       // frames not queued because the output stalled at the end
  std::thread worker_;
};

}  // namespace host
