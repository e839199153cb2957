/*
 * Writes a show's frame log through a C stream that the object owns from construction until
 * Finish. Add tags a live frame with its part, and AddPartLog copies a finished part log line by
 * line with its counts shifted. Both need the open stream, so they must come before Finish, which
 * is also where write errors are noticed.
 */
#include "host/player/show_log_sink.h"

#include <fstream>

#include "host/frame_log_sink.h"
#include "host/sink_error.h"

namespace host::player {

ShowLogSink::ShowLogSink(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w"), std::fclose) {
  if (!file_) throw SinkError("cannot write the frame log " + path);
  std::fprintf(file_.get(), "%s\tpart\n", kFrameLogHeader);
}

void ShowLogSink::Add(const pc::Frame& frame, const std::string& part) {
  std::fprintf(file_.get(), "%s\t%s\n", FrameLogLine(frame).c_str(), part.c_str());
}

void ShowLogSink::AddPartLog(const std::string& log_path, std::int64_t frame_offset, std::int64_t retrace_offset,
                             const std::string& part) {
  std::ifstream in(log_path);
  std::string line;
  if (!std::getline(in, line)) throw SinkError("the frame log of " + part + " is missing");
  while (std::getline(in, line)) {
    long long frame = 0, retrace = 0, time_us = 0;
    unsigned start = 0;
    char pixels[16] = {}, dac[16] = {};
    // A width of 15 leaves room for the terminator in the 16-byte arrays. An empty or short line
    // fills fewer than six fields and throws, with the lines before it already written.
    if (std::sscanf(line.c_str(), "%lld\t%lld\t%lld\t%u\t%15s\t%15s", &frame, &retrace, &time_us, &start, pixels,
                    dac) != 6)
      throw SinkError("the frame log of " + part + " has a bad line: " + line);
    // With a retrace_offset of 240, retrace 12 becomes 252, and the time column is computed from
    // 252 instead of shifting time_us.
    const long long show_retrace = retrace + retrace_offset;
    std::fprintf(file_.get(), "%lld\t%lld\t%lld\t%u\t%s\t%s\t%s\n", frame + frame_offset, show_retrace,
                 static_cast<long long>(pc::RetraceMicroseconds(show_retrace)), start, pixels, dac, part.c_str());
  }
}

void ShowLogSink::Finish() {
  // A second call finds the pointer empty and does nothing.
  if (!file_) return;
  const bool ok = std::ferror(file_.get()) == 0;
  // The error flag is read earlier because the stream is gone after fclose. release() keeps the
  // unique_ptr from closing it again, and fclose stands first in the condition so that it runs
  // even after a failed write.
  if (std::fclose(file_.release()) != 0 || !ok) throw SinkError("cannot write the frame log " + path_);
}

}  // namespace host::player
