// The native build: PNG frames, video, and a progress line while recording headless.
#include <unistd.h>

#include "host/backend.h"
#include "host/platform.h"
#include "host/player/run_hooks.h"
#include "host/png_sink.h"
#include "host/progress.h"
#include "host/stop_signals.h"
#include "host/video_sink.h"

namespace host {

std::string CheckPlatformOptions(const Options&) { return {}; }

// Opens only what the options ask for, in a fixed order: PNG frames, video, progress line. With
// neither a frames folder nor a recording the list is empty.
std::vector<std::unique_ptr<Capture>> OpenPlatformCaptures(const Options& options, const std::string& program_name) {
  std::vector<std::unique_ptr<Capture>> captures;
  if (!options.frames_dir.empty()) captures.push_back(std::make_unique<PngFrameSink>(options.frames_dir));
  if (!options.record_path.empty()) {
    // The callback reads the stop signal each time it is called, so a signal that arrives after
    // this point is seen too.
    captures.push_back(std::make_unique<VideoSink>(VideoSettings{options.record_path, options.record_scale,
                                                                 options.record_quality, [] { return StopSignal() != 0; }}));
    // Shown only when standard error is a terminal, so a redirected one does not fill with
    // progress text.
    if (options.headless && isatty(STDERR_FILENO)) captures.push_back(std::make_unique<ProgressLine>(program_name));
  }
  return captures;
}

std::optional<int> PlayInPlatformWindow(int argc, char** argv, const std::string& program_name, const Options& options,
                                        std::vector<std::unique_ptr<Capture>>& captures) {
  // A headless run, or one given a descriptor to serve (0 or above), gets no window here, and
  // nullopt tells the caller so.
  if (options.headless || options.serve_fd >= 0) return std::nullopt;
  return PlayProgramInWindow(argc, argv, program_name, options, captures);
}

std::unique_ptr<Backend> MakePlatformServedBackend(int serve_fd, std::string* error) {
  return player::MakeServedBackend(serve_fd, error);
}

void ReportRunEnded(int) {}

}  // namespace host
