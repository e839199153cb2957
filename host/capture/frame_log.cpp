/*
 * Turns each frame into one line of text and writes it to an OutputFile. Checksums are computed
 * apart from the formatting, so the sink can reuse the previous ones for an unchanged frame. The
 * Put helpers return the position after what they wrote, which chains the fields; they add no
 * terminator, and the caller provides the room.
 */
#include "host/capture/frame_log.h"

#include "host/capture/crc32.h"

namespace host {

namespace {

// Appends `value` in decimal.
char* PutDecimal(char* out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits.
  char digits[20];
  int n = 0;
  // Digits come out lowest first and are reversed below; testing at the end makes 0 print as "0".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* PutSigned(char* out, std::int64_t value) {
  if (value < 0) {
    *out++ = '-';
    return PutDecimal(out, 0 - static_cast<std::uint64_t>(value));
  }
  return PutDecimal(out, static_cast<std::uint64_t>(value));
}

// Appends `value` as 8 lower-case hex digits.
char* PutHex(char* out, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = kDigits[(value >> shift) & 0xF];
  return out;
}

}  // namespace

FrameChecksums ChecksumFrame(const pc::Frame& frame) {
  return {Crc32(frame.pixels.data(), frame.pixels.size()), Crc32(frame.dac.data(), frame.dac.size())};
}

std::size_t FormatFrameLogLine(const pc::Frame& frame, const FrameChecksums& sums, char* out) {
  char* p = out;
  p = PutSigned(p, frame.index);
  *p++ = '\t';
  p = PutSigned(p, frame.retrace);
  *p++ = '\t';
  p = PutSigned(p, frame.time_us());
  *p++ = '\t';
  p = PutDecimal(p, frame.start);
  *p++ = '\t';
  p = PutHex(p, sums.pixels);
  *p++ = '\t';
  p = PutHex(p, sums.dac);
  return static_cast<std::size_t>(p - out);
}

std::string FrameLogLine(const pc::Frame& frame) {
  char line[kFrameLogLineMax];
  // The formatting call is an argument, so the line is filled before the string copies it.
  return std::string(line, FormatFrameLogLine(frame, ChecksumFrame(frame), line));
}

FrameLogSink::FrameLogSink(const std::string& path) : file_(path, "the frame log") {
  file_.Write(std::string(kFrameLogHeader) + "\n");
}

void FrameLogSink::OnFrame(const pc::Frame& frame) {
  // A frame that cannot differ from the one before has its checksums.
  if (!frame.same_as_previous || !have_sums_) sums_ = ChecksumFrame(frame);
  // Until this is set, a frame is checksummed even if marked same as the one before.
  have_sums_ = true;
  std::uint8_t line[kFrameLogLineMax];
  std::size_t length = FormatFrameLogLine(frame, sums_, reinterpret_cast<char*>(line));
  // kFrameLogLineMax already counts this newline.
  line[length++] = '\n';
  file_.Write(std::span<const std::uint8_t>(line, length));
}

void FrameLogSink::Finish() { file_.Commit(); }

}  // namespace host
