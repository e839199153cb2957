// The native build: PNG frames, video, and a progress line while recording headless.
#include <unistd.h>

#include "host/backend/backend.h"
#include "host/run/platform.h"
#include "host/run/play_program.h"
#include "host/capture/output_folder.h"
#include "host/capture/png_frames.h"
#include "host/capture/progress.h"
#include "host/base/stop_signals.h"
#include "host/capture/video_sink.h"

namespace host {

std::string CheckPlatformOptions(const Options& options) {
  // Every output by one rule: its folder must be there (nothing runs to find out it is not).
  for (const std::string* output : {&options.frames_dir, &options.frame_log_path, &options.record_path})
    if (!output->empty())
      if (std::string problem = OutputFolderProblem(*output); !problem.empty()) return problem;
  if (!options.record_path.empty())
    if (const std::string why = RecordingChoiceProblem(options.record_path, options.record_quality); !why.empty())
      return "recording " + options.record_path + ": " + why;
  return {};
}

std::vector<std::unique_ptr<Capture>> OpenPlatformCaptures(const Options& options, const std::string& program_name) {
  std::vector<std::unique_ptr<Capture>> captures;
  if (!options.frames_dir.empty()) captures.push_back(std::make_unique<PngFrameSink>(options.frames_dir));
  if (!options.record_path.empty()) {
    // The progress line ends before the recording says what it wrote.
    if (options.headless && isatty(STDERR_FILENO)) captures.push_back(std::make_unique<ProgressLine>(program_name));
    VideoSettings video{options.record_path, options.record_scale, options.record_quality,
                        [] { return StopSignal() != 0; }, options.jobs};
    if (options.serve_fd < 0) video.report_as = program_name;
    captures.push_back(std::make_unique<VideoSink>(std::move(video)));
  }
  return captures;
}

std::optional<int> PlayInPlatformWindow(int argc, char** argv, const std::string& program_name, const Options& options,
                                        std::vector<std::unique_ptr<Capture>>& captures) {
  if (options.headless || options.serve_fd >= 0) return std::nullopt;
  return PlayProgramInWindow(argc, argv, program_name, options, captures);
}

void ReportRunEnded(int) {}

}  // namespace host
