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

FrameLogSink::FrameLogSink(const std::string& path) : file_(path, "the frame log") {
  file_.Write(std::string(kFrameLogHeader) + "\n");
}

void FrameLogSink::OnFrame(const pc::Frame& frame) { file_.Write(FrameLogLine(frame) + "\n"); }

void FrameLogSink::Finish() { file_.Commit(); }

}  // namespace host
