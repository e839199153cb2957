/*
 * Writes the frame log as text, building each line by hand in a fixed buffer. The constructor
 * opens the file and writes the header, OnFrame appends one line a frame, and Finish flushes and
 * closes. Two checksums are kept between frames, so an unchanged frame costs no second pass over
 * its pixels.
 */
#include "host/frame_log_sink.h"

#include "host/crc32.h"
#include "host/sink_error.h"

namespace host {

namespace {

// Appends `value` in decimal.
char* PutDecimal(char* out, std::uint64_t value) {
  // Twenty digits hold the largest 64-bit value, 18446744073709551615. They come out lowest first
  // (907 is stored as 7, 0, 9) and are copied backwards; the do loop gives 0 its one digit.
  char digits[20];
  int n = 0;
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
    // Negated as unsigned, because the lowest int64 has no positive counterpart and negating it as
    // signed would overflow.
    return PutDecimal(out, 0 - static_cast<std::uint64_t>(value));
  }
  return PutDecimal(out, static_cast<std::uint64_t>(value));
}

// Appends `value` as 8 lower-case hex digits.
char* PutHex(char* out, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Leading zeros stay, so 0x1F gives 0000001f.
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
  return std::string(line, FormatFrameLogLine(frame, ChecksumFrame(frame), line));
}

FrameLogSink::FrameLogSink(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w"), std::fclose) {
  if (!file_) throw SinkError("cannot write the frame log " + path);
  if (std::fprintf(file_.get(), "%s\n", kFrameLogHeader) < 0) throw SinkError("cannot write the frame log " + path);
}

void FrameLogSink::OnFrame(const pc::Frame& frame) {
  if (!file_) return;
  // A frame that cannot differ from the one before has its checksums.
  if (!frame.same_as_previous || !have_sums_) sums_ = ChecksumFrame(frame);
  have_sums_ = true;
  char line[kFrameLogLineMax];
  std::size_t length = FormatFrameLogLine(frame, sums_, line);
  // The newline goes into the same buffer, so kFrameLogLineMax must leave room for it.
  line[length++] = '\n';
  if (std::fwrite(line, 1, length, file_.get()) != length)
    throw SinkError("cannot write the frame log " + path_ + " (disk full?)");
}

void FrameLogSink::Finish() {
  if (!file_) return;
  const bool flushed = std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
  // release() empties file_, so the deleter does not close the file a second time and later calls
  // to OnFrame or Finish return at once. The file is closed even when the flush failed.
  const bool closed = std::fclose(file_.release()) == 0;
  if (!flushed || !closed) throw SinkError("cannot write the frame log " + path_ + " (disk full?)");
}

}  // namespace host
