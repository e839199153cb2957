// What differs between the native build and the browser build, each in a file of its own
// (run/native_platform.cpp, web/platform.cpp): the captures a platform offers beyond the
// frame log, and how the end of a run is reported.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/options/options.h"

namespace host {

// An error when the options ask for what this platform cannot do; "" otherwise.
std::string CheckPlatformOptions(const Options& options);

// Opens the captures the options ask for (PNG frames, video, progress line); throws
// SinkError naming the file and the reason.
std::vector<std::unique_ptr<Capture>> OpenPlatformCaptures(const Options& options, const std::string& program_name);

// A window run of a program as a player of that one program (controls, seeking, exact
// frames), when the platform plays windows so; nothing when the run goes on as usual.
std::optional<int> PlayInPlatformWindow(int argc, char** argv, const std::string& program_name, const Options& options,
                                        std::vector<std::unique_ptr<Capture>>& captures);

// Tells whoever started the program that it has ended with `status`.
void ReportRunEnded(int status);

}  // namespace host
