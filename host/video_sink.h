// Records every displayed frame to a video file at the display's exact rate of
// 25 175 000 / 420 000 frames a second, scaled up by a whole factor with nearest-neighbour:
// ".mp4" as H.264 (yuv420p, plays in browsers), ".mkv" as lossless FFV1 in RGB.
// Frames are converted and encoded on a thread of their own, so that the emulation runs
// on while the encoder works.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/capture.h"
#include "pc/machine.h"

namespace host {

class VideoSink final : public Capture {
 public:
  // Opens the file and the encoder; throws SinkError with the reason when it cannot
  // (unknown extension, unwritable path).
  VideoSink(const std::string& path, int scale);
  ~VideoSink() override;
  VideoSink(const VideoSink&) = delete;
  VideoSink& operator=(const VideoSink&) = delete;

  // Queues the frame; throws SinkError once encoding or writing has failed.
  void OnFrame(const pc::Frame& frame) override;
  // Encodes what is queued, drains the encoder and writes the file's index; throws
  // SinkError when the file could not be completed. A recording that was not finished is
  // removed when the sink goes.
  void Finish() override;

 private:
  struct Encoder;
  struct QueuedFrame;
  void EncodeQueuedFrames();
  void StopWorker();

  std::unique_ptr<Encoder> encoder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<QueuedFrame>> queue_;
  std::vector<std::unique_ptr<QueuedFrame>> spare_;
  bool stopping_ = false;
  std::exception_ptr failure_;
  bool failure_reported_ = false;  // already thrown from OnFrame
  std::thread worker_;
};

}  // namespace host
