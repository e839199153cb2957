/*
 * Reads tab-separated frame logs in two ways: a full pass for the totals, and a look at the last
 * 256 bytes for progress, whose cost does not grow with the log.
 */
#include "retrace/segment_log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace retrace {

namespace fs = std::filesystem;

LogSummary ReadLogSummary(const fs::path& log) {
  LogSummary s;
  std::ifstream in(log);
  std::string line;
  // The first line is dropped uncounted, so it must not be a frame.
  std::getline(in, line);
  while (std::getline(in, line)) {
    long long frame = 0, retrace = 0;
    if (std::sscanf(line.c_str(), "%lld\t%lld", &frame, &retrace) != 2) continue;
    ++s.frames;
    if (s.first_retrace < 0) s.first_retrace = retrace;
    s.last_retrace = retrace;
  }
  return s;
}

std::int64_t LastLoggedRetrace(const fs::path& log) {
  std::ifstream in(log, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  // A file that cannot be opened gives -1 here, an empty one 0.
  if (size <= 0) return -1;
  const std::streamoff from = std::max<std::streamoff>(0, size - 256);
  in.seekg(from);
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  // Text after the last newline may be a line still being written, so it is ignored. The line
  // before it counts only if its own start, after another newline, is in the tail.
  const auto last_end = tail.rfind('\n');
  if (last_end == std::string::npos || last_end == 0) return -1;
  const auto begin = tail.rfind('\n', last_end - 1);
  if (begin == std::string::npos) return -1;
  long long frame = 0, retrace = 0;
  if (std::sscanf(tail.c_str() + begin + 1, "%lld\t%lld", &frame, &retrace) != 2) return -1;
  return retrace;
}

}  // namespace retrace
