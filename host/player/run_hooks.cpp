/*
 * Turns parsed options into what a run needs: a time span, the folders to search for data, and a
 * request to play the program in a window. A window run does not play the program in this process;
 * it names this same executable as its only part, which the session starts again with --serve.
 * PartArguments passes on the options that the new process must also know.
 */
#include "host/player/run_hooks.h"

#include <unistd.h>

#include <filesystem>

#include "pc/data_files.h"
#include "pc/timing.h"

#ifndef RETRACE_WEB
#include "host/player/play_window.h"
#endif

namespace host {

std::optional<TimeSpan> SpanOfOptions(const Options& options, const std::string& program_name, std::string* error) {
  TimeSpan span;
  if (!options.start.empty()) {
    const auto point = ParseStartPoint(options.start);
    // A start without a part name fits any program; "a@5" is accepted only by the program called
    // a.
    if (!point || (!point->part.empty() && point->part != program_name)) {
      *error = "--start " + options.start + ": this program is " + program_name;
      return std::nullopt;
    }
    span.start = point->at;
  }
  if (!options.duration.empty()) span.length = ParseSeconds(options.duration);
  return span;
}

namespace {

#ifndef RETRACE_WEB
std::filesystem::path ExecutableFolder(const char* argv0) {
  std::error_code ec;
  // The link names the running binary even when argv[0] is a bare name found through PATH.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0 ? argv0 : "", ec);
  return exe.parent_path();
}
#endif

}  // namespace

void SetUpDataFiles(const Options& options, const char* argv0, const std::string& program_name) {
  pc::DataSearch search;
  search.program = program_name;
  search.folders.push_back(".");
  if (!options.data_dir.empty()) search.folders.push_back(options.data_dir);
#ifndef RETRACE_WEB
  const std::filesystem::path here = ExecutableFolder(argv0);
  // From /usr/bin this gives /usr/bin/../share/retrace. It comes last, so the folders before it
  // take precedence.
  if (!here.empty()) search.folders.push_back(here / ".." / "share" / "retrace");  // as installed
#else
  (void)argv0;
#endif
  pc::SetDataSearch(std::move(search));
}

std::vector<std::string> PartArguments(const Options& options) {
  std::vector<std::string> args;
  if (!options.key_times_ms.empty()) {
    // Times 500 and 1200 become the single argument "--keys=500,1200".
    std::string keys = "--keys=";
    for (std::size_t i = 0; i < options.key_times_ms.size(); ++i) {
      if (i > 0) keys += ',';
      keys += std::to_string(options.key_times_ms[i]);
    }
    args.push_back(keys);
  }
  // Made absolute so that the path means the same folder whatever the part's current folder is.
  if (!options.data_dir.empty()) args.push_back("--data=" + std::filesystem::absolute(options.data_dir).string());
  return args;
}

#ifndef RETRACE_WEB
int PlayProgramInWindow(int, char** argv, const std::string& program_name, const Options& options,
                        std::vector<std::unique_ptr<Capture>>& captures) {
  player::PlayRequest request;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = argv[0];
  request.parts.push_back({program_name, self, PartArguments(options)});
  std::string error;
  const auto span = SpanOfOptions(options, program_name, &error);
  request.start_at = span ? span->start : 0;
  if (span) request.duration = span->length;
  request.program_name = program_name;
  return player::PlayInWindow(request, options, captures, nullptr);
}
#endif

}  // namespace host
