// The frame log of a whole show: a program's columns counted from the show's start, and
// a last column naming the part.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/capture.h"
#include "host/capture/output_file.h"
#include "pc/frame.h"

namespace host::player {

class ShowLogSink final : public Capture {
 public:
  // Opens the file ("-": standard output) and writes the header; throws SinkError when
  // it cannot.
  explicit ShowLogSink(const std::string& path);
  // The part the frames that follow belong to.
  void SetPart(std::string part) { part_ = std::move(part); }
  // `frame` numbered from the show's start.
  void OnFrame(const pc::Frame& frame) override;
  // Adds a part's own log (header and all), counted on from the given offsets.
  void AddPartLog(const std::string& log_path, std::int64_t frame_offset, std::int64_t retrace_offset,
                  const std::string& part);
  void Finish() override;

 private:
  OutputFile file_;
  std::string part_;
};

}  // namespace host::player
