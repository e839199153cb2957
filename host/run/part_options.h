// The options of playing from a moment, for a while, with data from elsewhere, and the
// hidden one by which a player starts a part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/run/options.h"

namespace host {

// Parses one of --start, --duration, --data, --list, --serve (argv[*i] is its name, the
// value inline or in the next argument). On error returns false and says why.
bool ParsePlayerOption(std::string_view name, std::optional<std::string_view> inline_value, int argc,
                       const char* const* argv, int* i, Options* options, std::string* error);

// Usage lines of these options and of the keys every window takes.
std::string PlayerUsageText();

}  // namespace host
