/*
 * Works out from the options which stretch of the program is played and in which order folders are
 * searched for its data. The two functions are independent, but the folder list must be set before
 * the program looks for data.
 */
#include "host/run/run_setup.h"

#include <cstdio>
#include <filesystem>

#include "pc/data_files.h"

namespace host {

std::optional<TimeSpan> SpanOfOptions(const Options& options, const std::string& program_name, std::string* error) {
  TimeSpan span;
  if (!options.start.empty()) {
    const auto point = ParseStartPoint(options.start);
    // A start without a part name suits whichever program is running; with one, as in PART@12, the
    // name must match exactly.
    if (!point || (!point->part.empty() && point->part != program_name)) {
      *error = "--start " + options.start + ": this program is " + program_name;
      return std::nullopt;
    }
    // Nothing would be shown from a start at or past the end.
    if (const parts::Part* part = parts::FindPart(program_name); part && point->at >= PartLength(*part)) {
      *error = "--start " + options.start + ": " + program_name + " is " + LengthText(PartLength(*part)) + " long";
      return std::nullopt;
    }
    span.start = point->at;
  }
  // Without --duration the length stays empty.
  if (!options.duration.empty()) span.length = ParseTime(options.duration);
  return span;
}

namespace {

#ifndef RETRACE_WEB
std::filesystem::path ExecutableFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without the /proc link the path comes from argv0, made absolute against the current folder; a
  // failure here is not thrown but leaves ec set.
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
  // Beside the program (a build's show folder, or a copy of it), then where it is installed.
  const std::filesystem::path here = ExecutableFolder(argv0);
  if (!here.empty()) {
    search.folders.push_back(here);
    // An executable in /usr/bin adds /usr/bin/../share/retrace.
    search.folders.push_back(here / ".." / "share" / "retrace");
  }
#else
  (void)argv0;
#endif
  pc::SetDataSearch(std::move(search));
}

}  // namespace host
