// What the show reads of its processes' frame logs: how many frames, where they lie, and
// how far a growing one has got.
#pragma once

#include <cstdint>
#include <filesystem>

namespace retrace {

struct LogSummary {
  std::int64_t frames = 0;
  std::int64_t first_retrace = -1, last_retrace = -1;
};

// The line count and the first and last retrace of a frame log.
LogSummary ReadLogSummary(const std::filesystem::path& log);

// The retrace of a growing log's last whole line, read from its end; -1 before any.
std::int64_t LastLoggedRetrace(const std::filesystem::path& log);

}  // namespace retrace
