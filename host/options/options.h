// The host options every program takes (host/options/option_table.h lists them). The program
// itself reads no arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/options/option_table.h"

namespace host {

struct Options {
  bool headless = false;
  std::string frames_dir;       // --frames DIR
  std::string frame_log_path;   // --frame-log FILE
  std::vector<std::int64_t> key_times_ms;  // --keys MS[,MS...]
  int scale = 0;                // --scale N (0: largest that fits)
  bool fill = false;            // --scale fill: the largest 4:3 picture the window holds
  bool fullscreen = false;
  std::string record_path;      // --record FILE
  int record_scale = 4;         // --record-scale N
  std::string record_quality;   // --record-quality fast|share|lossless (empty: by container)
  int jobs = 0;                 // --jobs N: cores' worth of work at once (0: fit the machine)
  bool help = false;
  bool version = false;
  // Playing from a moment and for a while (see host/base/time_span.h).
  std::string start;            // --start SECONDS (the player also takes PART@SECONDS)
  std::string duration;         // --duration SECONDS
  std::string data_dir;         // --data DIR: where data files are looked for first
  bool list = false;            // --list (the player's)
  int serve_fd = -1;            // hidden: run as a part served to a player over this socket
};

// One option of a command line: its entry and its value ("" for a flag).
struct GivenOption {
  const OptionEntry* entry = nullptr;
  std::string value;
};

struct ReadArguments {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> plain;    // the other arguments
  std::string error;                 // why the line is refused; empty when it is not
};

// Splits argv[1..] by the table: a value inline (--name=VALUE) or in the next argument
// (--name VALUE). An option the user may not give (the player's, to a program), a missing
// value or a value given to a flag is an error (naming the nearest option to an unknown
// one); so is a single dash but "-" alone and the short names ("-h").
ReadArguments ReadCommandLine(int argc, const char* const* argv, bool player);

struct ParseResult {
  std::optional<Options> options;  // empty on error
  std::string error;               // why, when options is empty
};

// Parses a program's argv[1..]; unknown options and any other argument are errors.
ParseResult ParseOptions(int argc, const char* const* argv);
// Takes the options read into `options`, in order; the first refused value's reason.
std::string TakeOptions(const std::vector<GivenOption>& given, Options* options);

}  // namespace host
