// Records every displayed frame to a video file at the display's exact rate of
// 25 175 000 / 420 000 frames a second, scaled up by a whole factor with nearest-neighbour:
// ".mp4" as H.264 (yuv420p, plays in browsers), ".mkv" as lossless FFV1 in RGB.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

class VideoSink final : public pc::FrameSink {
 public:
  // Opens the file and the encoder; throws SinkError with the reason when it cannot
  // (unknown extension, unwritable path).
  VideoSink(const std::string& path, int scale);
  ~VideoSink() override;
  VideoSink(const VideoSink&) = delete;
  VideoSink& operator=(const VideoSink&) = delete;

  void OnFrame(const pc::Frame& frame) override;
  // Drains the encoder and writes the file's index; throws SinkError when the file could
  // not be completed. A recording that was not finished is removed when the sink goes.
  void Finish();
  std::int64_t frames_written() const;

 private:
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace host
