/*
 * Turns one host option at a time into a field of Options, and supplies the usage lines that go
 * with these options. The value is settled first, then checked for the option at hand, so a
 * refused value sets *error and leaves Options unchanged.
 */
#include "host/run/part_options.h"

#include <charconv>

#include "host/player/controls.h"
#include "host/run/time_span.h"

namespace host {

bool ParsePlayerOption(std::string_view name, std::optional<std::string_view> inline_value, int argc,
                       const char* const* argv, int* i, Options* o, std::string* error) {
  if (name == "--list") {
    if (inline_value) {
      *error = "--list takes no value";
      return false;
    }
    o->list = true;
    return true;
  }
  std::string_view v;
  if (inline_value) {
    v = *inline_value;
  } else if (*i + 1 < argc) {
    // Moves *i onto the value, so that it is not read again as an option: a name at index 3 leaves
    // *i at 4.
    v = argv[++*i];
  } else {
    *error = std::string(name) + " needs a value";
    return false;
  }
  if (name == "--start") {
    if (!ParseStartPoint(v)) {
      *error = "--start takes seconds, or PART@SECONDS: " + std::string(v);
      return false;
    }
    o->start = v;
  } else if (name == "--duration") {
    const auto ticks = ParseSeconds(v);
    if (!ticks || *ticks <= 0) {
      *error = "--duration takes seconds above 0: " + std::string(v);
      return false;
    }
    o->duration = v;
  } else if (name == "--data") {
    if (v.empty()) {
      *error = "--data needs a folder";
      return false;
    }
    o->data_dir = v;
  } else {  // --serve
    int fd = -1;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), fd);
    // from_chars stops at the first character it cannot use, so the end must be checked too: "3x"
    // yields 3 but is refused, as are an empty value and "-1".
    if (ec != std::errc() || end != v.data() + v.size() || fd < 0) {
      *error = "--serve takes a descriptor";
      return false;
    }
    o->serve_fd = fd;
  }
  return true;
}

std::string PlayerUsageText() {
  return "  --start SECONDS      show and capture from that display time on (the frames of an\n"
         "                       unbroken run)\n"
         "  --duration SECONDS   end after that much display time\n"
         "  --data DIR           look for data files in DIR after the current folder\n"
         "\n"
         "Keys in the window (every other key goes to the program):\n" +
         ControlsHelpText();
}

}  // namespace host
