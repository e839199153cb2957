// What every run sets up from its options before the program starts: the span of --start
// and --duration, and where data files are looked for.
#pragma once

#include <optional>
#include <string>

#include "host/options/options.h"
#include "host/base/time_span.h"
#include "parts/show_parts.h"
#include "pc/timing.h"

namespace host {

// A part's length: to the end of its last frame, when no key ends it early.
constexpr pc::Ticks PartLength(const parts::Part& part) { return pc::RetraceStart(part.last_retrace + 1); }

// The span of --start and --duration for the program `program_name` (a "PART@" start must
// name it, and a start must lie inside a part of the show); none and a reason when they are
// wrong.
std::optional<TimeSpan> SpanOfOptions(const Options& options, const std::string& program_name, std::string* error);

// Data files: the current folder first, then --data, then the data installed beside the
// executable (../share/retrace).
void SetUpDataFiles(const Options& options, const char* argv0, const std::string& program_name);

}  // namespace host
