// The line a recording ends with on a terminal, however the run ended: what it wrote.
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct RecordingWritten {
  std::string path;
  std::int64_t frames = 0;    // the displayed frames recorded
  std::int64_t retraces = 0;  // its length: from its first frame to the end of its last
};

// "wrote show.mp4: 292.35 s, 17523 frames, 48.2 MB" (the size when the file is a file).
std::string RecordingWrittenLine(const RecordingWritten& written);

// Says that line on standard error, as `program_name`, when standard error is a terminal.
void SayRecordingWritten(const std::string& program_name, const RecordingWritten& written);

}  // namespace host
