// The one way times are written, read and printed: by the options, the window's overlays,
// every message, and (through the C entry below, exported by the browser build) the page.
//
//   SECONDS       "70", "70.5"         up to six decimals
//   M:SS.s        "1:10", "1:10.5"     minutes, then two digits of seconds below 60
//   PART@TIME     "facets@0:10"        either form, counted from the start of PART
//
// Pure C++ on whole microseconds, with nothing of the host's, so that any layer and the
// page can share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// At most a million seconds, as a user writes it; nothing for anything else.
std::optional<std::int64_t> ParseTimeMicroseconds(std::string_view text);

// "TIME" or "PART@TIME": the part (empty without one) and the time.
struct TimeAndPart {
  std::string part;
  std::int64_t microseconds = 0;
};
std::optional<TimeAndPart> ParseTimeAndPart(std::string_view text);

enum class Rounding { kDown, kNearest };

// "M:SS" with `decimals` (0 to 6) digits of seconds after a dot: 0:00, 1:10.5, 75:00.
// kDown prints a moment so that reading it back never lands after it; kNearest suits a
// length. Negative times get a minus sign.
std::string FormatTime(std::int64_t microseconds, int decimals, Rounding rounding = Rounding::kDown);

}  // namespace host

extern "C" {
// The same for C callers and the page's wasm. Times pass as doubles, whole microseconds
// (exact to 2^53), since JavaScript takes no 64-bit integer from a plain call.
//
// The microseconds of `text`, or -1 when it is not a time. With `part` given, a part
// named before '@' is copied there (cut to fit, always ended; "" without one); without
// it, a part is refused.
double retrace_parse_time(const char* text, char* part, int part_size);
// The length of the part named before '@' in a valid `text` (0 without one), or -1 when
// `text` is not a time: a caller without a buffer to give (the page) cuts the part itself.
int retrace_time_part_length(const char* text);
// Writes FormatTime(microseconds, decimals, kDown) into `out` (always ended); returns its
// length, or -1 when it does not fit.
int retrace_format_time(double microseconds, int decimals, char* out, int size);
// The same in a buffer of its own, good until the next call ("" when out of range): for
// the page, Module.ccall('retrace_time_text', 'string', ['number', 'number'], [us, 3]).
const char* retrace_time_text(double microseconds, int decimals);
}
