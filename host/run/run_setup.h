// What every run sets up from its options before the program starts: the span of --start
// and --duration, and where data files are looked for.
#pragma once

#include <optional>
#include <string>

#include "host/run/options.h"
#include "host/run/time_span.h"

namespace host {

// The span of --start and --duration for the program `program_name` (a "PART@" start must
// name it); none and a reason when they are wrong.
std::optional<TimeSpan> SpanOfOptions(const Options& options, const std::string& program_name, std::string* error);

// Data files: the current folder first, then --data, then the data installed beside the
// executable (../share/retrace).
void SetUpDataFiles(const Options& options, const char* argv0, const std::string& program_name);

}  // namespace host
