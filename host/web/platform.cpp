// The browser build: the frame log is its only capture, and the page hears when a program
// has ended (its return from main reaches nobody once it has slept).
#include "host/backend/backend.h"
#include "host/run/platform.h"
#include "host/web/backend.h"

namespace host {

std::string CheckPlatformOptions(const Options& options) {
  if (!options.frames_dir.empty() || !options.record_path.empty())
    return "the browser build writes no PNG frames and no video; --frame-log works";
  return {};
}

std::vector<std::unique_ptr<Capture>> OpenPlatformCaptures(const Options&, const std::string&) { return {}; }

std::optional<int> PlayInPlatformWindow(int, char**, const std::string&, const Options&,
                                        std::vector<std::unique_ptr<Capture>>&) {
  return std::nullopt;  // the page is the player
}

void ReportRunEnded(int status) { web::ReportExit(status); }

}  // namespace host
