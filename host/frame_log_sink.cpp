#include "host/frame_log_sink.h"

#include "host/crc32.h"
#include "host/sink_error.h"

namespace host {

std::string FrameLogLine(const pc::Frame& frame) {
  char line[128];
  std::snprintf(line, sizeof line, "%lld\t%lld\t%lld\t%u\t%08x\t%08x", static_cast<long long>(frame.index),
                static_cast<long long>(frame.retrace), static_cast<long long>(frame.time_us()),
                static_cast<unsigned>(frame.start), Crc32(frame.pixels.data(), frame.pixels.size()),
                Crc32(frame.dac.data(), frame.dac.size()));
  return line;
}

FrameLogSink::FrameLogSink(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w"), std::fclose) {
  if (!file_) throw SinkError("cannot write the frame log " + path);
  if (std::fprintf(file_.get(), "%s\n", kFrameLogHeader) < 0) throw SinkError("cannot write the frame log " + path);
}

void FrameLogSink::OnFrame(const pc::Frame& frame) {
  if (!file_) return;
  if (std::fprintf(file_.get(), "%s\n", FrameLogLine(frame).c_str()) < 0)
    throw SinkError("cannot write the frame log " + path_ + " (disk full?)");
}

void FrameLogSink::Finish() {
  if (!file_) return;
  const bool flushed = std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
  const bool closed = std::fclose(file_.release()) == 0;
  if (!flushed || !closed) throw SinkError("cannot write the frame log " + path_ + " (disk full?)");
}

}  // namespace host
