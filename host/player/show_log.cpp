/*
 * Builds one tab-separated log from two sources: live frames, tagged with the part last given to
 * SetPart, and logs already written for single parts, which AddPartLog shifts to the show's
 * counts. Both append to the same OutputFile in call order and nothing is sorted, so parts must be
 * added in show order. Finish commits the file after the last line.
 */
#include "host/player/show_log.h"

#include <cstdio>
#include <fstream>

#include "host/capture/frame_log.h"
#include "host/capture/sink_error.h"

namespace host::player {

ShowLogSink::ShowLogSink(const std::string& path) : file_(path, "the frame log") {
  file_.Write(std::string(kFrameLogHeader) + "\tpart\n");
}

void ShowLogSink::OnFrame(const pc::Frame& frame) { file_.Write(FrameLogLine(frame) + "\t" + part_ + "\n"); }

void ShowLogSink::AddPartLog(const std::string& log_path, std::int64_t frame_offset, std::int64_t retrace_offset,
                             const std::string& part) {
  std::ifstream in(log_path);
  std::string line;
  if (!std::getline(in, line)) throw SinkError("the frame log of " + part + " is missing");
  while (std::getline(in, line)) {
    long long frame = 0, retrace = 0, time_us = 0;
    unsigned start = 0;
    char pixels[16] = {}, dac[16] = {};
    if (std::sscanf(line.c_str(), "%lld\t%lld\t%lld\t%u\t%15s\t%15s", &frame, &retrace, &time_us, &start, pixels,
                    dac) != 6)
      throw SinkError("the frame log of " + part + " has a bad line: " + line);
    // The line's own time_us is parsed but not used: the time column is worked out anew from the
    // shifted retrace count.
    const long long show_retrace = retrace + retrace_offset;
    char out[192];
    // Three numbers of at most 20 characters, a 10-digit start, two 15-character fields and six
    // tabs make 106 characters, so n stays below 192. The part name has no such limit and is
    // joined outside the buffer.
    const int n = std::snprintf(out, sizeof out, "%lld\t%lld\t%lld\t%u\t%s\t%s\t", frame + frame_offset, show_retrace,
                                static_cast<long long>(pc::RetraceMicroseconds(show_retrace)), start, pixels, dac);
    file_.Write(std::string(out, static_cast<std::size_t>(n)) + part + "\n");
  }
}

void ShowLogSink::Finish() { file_.Commit(); }

}  // namespace host::player
