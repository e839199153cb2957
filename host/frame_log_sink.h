// The frame log: one tab-separated line per displayed frame, after a header line:
// frame, retrace, time_us, start, CRC-32 of the 76 800 colour indexes, CRC-32 of the
// 768 DAC bytes (lower-case hex, 8 digits).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

inline constexpr const char* kFrameLogHeader = "frame\tretrace\ttime_us\tstart\tpixels\tdac";

// The line of one frame, without its newline.
std::string FrameLogLine(const pc::Frame& frame);

class FrameLogSink final : public pc::FrameSink {
 public:
  // Opens the file and writes the header; throws SinkError when it cannot.
  explicit FrameLogSink(const std::string& path);
  void OnFrame(const pc::Frame& frame) override;
  // Flushes and closes; throws SinkError when the data did not reach the file.
  void Finish();

 private:
  std::string path_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

}  // namespace host
