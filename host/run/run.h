// The process entry of every program: parses the host options, builds the emulated PC
// and its backend (window or headless) and sinks, runs the program and finishes every
// capture, whichever way the program ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/base/exit_status.h"
#include "host/capture/capture.h"
#include "host/options/options.h"

namespace host {

// Runs `program` (the program's own entry routine) on a fresh emulated PC and returns
// the process exit status.
int Run(int argc, char** argv, const char* program_name, const std::function<int()>& program);

using Captures = std::vector<std::unique_ptr<Capture>>;

// The one ending path of every run, a program's or the player's: stop signals watched
// from before the first capture opens; the captures the options ask for opened (the
// frame log by `open_frame_log`, which may return null), then `body` run with them; then,
// whichever way it ended (its return, pc::ProgramExit, a SinkError, a stop signal, the
// display lost), every capture finished once and standard output checked. Returns the
// exit status.
int RunWithCaptures(const Options& options, const std::string& program_name,
                    const std::function<std::unique_ptr<Capture>()>& open_frame_log,
                    const std::function<int(Captures&)>& body);

// The same ending path for a run whose captures are its own: `open_captures` opens every
// capture (into the list, so that those opened before a failure are dropped or finished).
int RunWithOwnCaptures(const std::string& program_name,
                       const std::function<void(Captures&)>& open_captures, const std::function<int(Captures&)>& body);

}  // namespace host
