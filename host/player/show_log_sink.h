// The frame log of a whole show: a program's columns counted from the show's start, and
// a last column naming the part.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pc/frame.h"

namespace host::player {

class ShowLogSink {
 public:
  // Opens the file and writes the header; throws SinkError when it cannot.
  explicit ShowLogSink(const std::string& path);
  // `frame` numbered from the show's start.
  void Add(const pc::Frame& frame, const std::string& part);
  // Adds a part's own log (header and all), counted on from the given offsets.
  void AddPartLog(const std::string& log_path, std::int64_t frame_offset, std::int64_t retrace_offset,
                  const std::string& part);
  void Finish();

 private:
  std::string path_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

}  // namespace host::player
