// The host options every program takes. The program itself reads no arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
  bool headless = false;
  std::string frames_dir;       // --frames DIR
  std::string frame_log_path;   // --frame-log FILE
  std::vector<std::int64_t> key_times_ms;  // --keys MS[,MS...]
  int scale = 0;                // --scale N (0: largest that fits)
  bool fullscreen = false;
  std::string record_path;      // --record FILE
  int record_scale = 4;         // --record-scale N
  std::string record_quality;   // --record-quality fast|share|lossless (empty: by container)
  int jobs = 0;                 // --jobs N: cores' worth of work at once (0: fit the machine)
  bool help = false;
  bool version = false;
  // Playing from a moment and for a while (see host/run/time_span.h).
  std::string start;            // --start SECONDS (the player also takes PART@SECONDS)
  std::string duration;         // --duration SECONDS
  std::string data_dir;         // --data DIR: where data files are looked for first
  bool list = false;            // --list (the player's)
  int serve_fd = -1;            // hidden: run as a part served to a player over this socket
};

struct ParseResult {
  std::optional<Options> options;  // empty on error
  std::string error;               // why, when options is empty
};

// Parses argv[1..]; unknown options (anything starting with "-" but "-" alone) are errors,
// other arguments are ignored.
ParseResult ParseOptions(int argc, const char* const* argv);

std::string UsageText(const std::string& program_name);

}  // namespace host
