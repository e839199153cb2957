// The process entry of every program: parses the host options, builds the emulated PC
// and its backend (window or headless) and sinks, runs the program and finishes every
// capture, whichever way the program ends.
#pragma once

#include <functional>

namespace host {

// Runs `program` (the program's own entry routine) on a fresh emulated PC and returns
// the process exit status.
int Run(int argc, char** argv, const char* program_name, const std::function<int()>& program);

}  // namespace host
