// The frame log: one tab-separated line per displayed frame, after a header line:
// frame, retrace, time_us, start, CRC-32 of the 76 800 colour indexes, CRC-32 of the
// 768 DAC bytes (lower-case hex, 8 digits).
#pragma once

#include <optional>
#include <string>

#include "host/capture.h"
#include "host/output_file.h"

#include "pc/machine.h"

namespace host {

inline constexpr const char* kFrameLogHeader = "frame\tretrace\ttime_us\tstart\tpixels\tdac";

// The line of one frame, without its newline.
std::string FrameLogLine(const pc::Frame& frame);

class FrameLogSink final : public Capture {
 public:
  // Opens the file ("-": standard output) and writes the header; throws SinkError when
  // it cannot.
  explicit FrameLogSink(const std::string& path);
  void OnFrame(const pc::Frame& frame) override;
  // Writes what is left and gives the file its name; throws SinkError when the data did
  // not reach it.
  void Finish() override;

 private:
  OutputFile file_;
};

}  // namespace host
