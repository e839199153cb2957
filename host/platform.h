// What differs between the native build and the browser build, each in a file of its own
// (native_platform.cpp, web/web_platform.cpp): the captures a platform offers beyond the
// frame log, and how the end of a run is reported.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/capture.h"
#include "host/options.h"

namespace host {

// An error when the options ask for what this platform cannot do; "" otherwise.
std::string CheckPlatformOptions(const Options& options);

// Opens the captures the options ask for (PNG frames, video, progress line); throws
// SinkError naming the file and the reason.
std::vector<std::unique_ptr<Capture>> OpenPlatformCaptures(const Options& options, const std::string& program_name);

// Tells whoever started the program that it has ended with `status`.
void ReportRunEnded(int status);

}  // namespace host
