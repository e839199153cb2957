// Decimal numbers as the tool reads them from data files and options: an optional '-',
// digits with an optional point, an optional exponent; no '+', no spaces, no hexadecimal,
// nothing after. The same everywhere the tool runs, the page's build too (whose C++
// library has no std::from_chars for doubles).
#pragma once

#include <optional>
#include <string_view>

namespace rdata {

// The number, or nullopt for text that is not one or is out of a double's range.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace rdata
