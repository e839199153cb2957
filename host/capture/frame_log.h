// The frame log: one tab-separated line per displayed frame, after a header line:
// frame, retrace, time_us, start, CRC-32 of the 76 800 colour indexes, CRC-32 of the
// 768 DAC bytes (lower-case hex, 8 digits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/capture/capture.h"
#include "host/capture/output_file.h"
#include "pc/machine.h"

namespace host {

inline constexpr const char* kFrameLogHeader = "frame\tretrace\ttime_us\tstart\tpixels\tdac";

// The CRC-32 of a frame's colour indexes and of its DAC.
struct FrameChecksums {
  std::uint32_t pixels = 0;
  std::uint32_t dac = 0;
};
FrameChecksums ChecksumFrame(const pc::Frame& frame);

// The longest line, newline included: three 64-bit numbers, a 16-bit one, two CRCs, five tabs.
inline constexpr std::size_t kFrameLogLineMax = 3 * 20 + 5 + 2 * 8 + 5 + 1;
// Writes the line of one frame with the given checksums, without its newline, to `out`
// (at least kFrameLogLineMax bytes); returns its length.
std::size_t FormatFrameLogLine(const pc::Frame& frame, const FrameChecksums& sums, char* out);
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
  FrameChecksums sums_;     // of the frame logged last
  bool have_sums_ = false;
};

}  // namespace host
