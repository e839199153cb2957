// What the run loop of every program asks of the player's pieces: the span of --start and
// --duration, where data files are looked for, a window run as a player of the one
// program, and the backend of a served part.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/capture.h"
#include "host/options.h"
#include "host/player/serve.h"
#include "host/player/time_span.h"

namespace host {

// The span of --start and --duration for the program `program_name` (a "PART@" start must
// name it); none and a reason when they are wrong.
std::optional<TimeSpan> SpanOfOptions(const Options& options, const std::string& program_name, std::string* error);

// Data files: the current folder first, then --data, then the data installed beside the
// executable (../share/retrace).
void SetUpDataFiles(const Options& options, const char* argv0, const std::string& program_name);

// Plays the program in a window as a player of one part: this executable again, served.
// Its captures get the frames shown, in the order shown.
int PlayProgramInWindow(int argc, char** argv, const std::string& program_name, const Options& options,
                        std::vector<std::unique_ptr<Capture>>& captures);

// The options a part's processes get from the player's: scripted keys and data.
std::vector<std::string> PartArguments(const Options& options);

}  // namespace host

namespace host {
using player::MakeServedBackend;
}
