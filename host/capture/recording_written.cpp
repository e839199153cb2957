/*
 * Builds the closing summary of a recording from its counts and the file's size on disk, and
 * prints it only for a terminal.
 */
#include "host/capture/recording_written.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "pc/timing.h"

namespace host {

std::string RecordingWrittenLine(const RecordingWritten& written) {
  // Length comes from retraces, not from the frame count, which is only reported.
  const double seconds = static_cast<double>(written.retraces * pc::kTicksPerFrame) / pc::kTicksPerSecond;
  char text[96];
  std::snprintf(text, sizeof text, ": %.2f s, %lld %s", seconds, static_cast<long long>(written.frames),
                written.frames == 1 ? "frame" : "frames");
  std::string line = "wrote " + written.path + text;
  struct stat st {};
  // A FIFO, a device or a name that cannot be examined gets no size.
  if (stat(written.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const double bytes = static_cast<double>(st.st_size);
    // Units are decimal: 48200000 bytes reads "48.2 MB".
    if (bytes >= 1e9) std::snprintf(text, sizeof text, ", %.2f GB", bytes / 1e9);
    else if (bytes >= 1e6) std::snprintf(text, sizeof text, ", %.1f MB", bytes / 1e6);
    else std::snprintf(text, sizeof text, ", %.0f kB", bytes / 1e3);
    line += text;
  }
  return line;
}

void SayRecordingWritten(const std::string& program_name, const RecordingWritten& written) {
  if (!isatty(STDERR_FILENO)) return;
  // Buffered standard output goes first, so the summary follows it.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program_name.c_str(), RecordingWrittenLine(written).c_str());
}

}  // namespace host
