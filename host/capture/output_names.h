// The names a run's captures are given, checked before anything runs: a file name must
// name a file (a stem before its extension), and no two captures may write one file,
// where one would silently overwrite the other.
#pragma once

#include <string>

namespace host {

struct OutputNames {
  std::string frame_log;   // --frame-log ("-": standard output)
  std::string record;      // --record
  std::string frames_dir;  // --frames
};

// Why the names cannot be written as given; "" when they can.
std::string CheckOutputNames(const OutputNames& names);

}  // namespace host
