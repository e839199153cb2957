/*
 * Turns the command line into an Options value or a single error text. ParseOptions walks the
 * arguments once and stops at the first mistake, handing the options for playing a span, data
 * files, lists and serving to ParsePlayerOption. The checks here concern the form of a value, its
 * words and number ranges; whether paths exist or choices fit together is not looked at.
 */
#include "host/run/options.h"

#include "host/run/part_options.h"

#include <charconv>
#include <string_view>

namespace host {

namespace {

bool ParseInt(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t* out) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use, so the end check is what refuses "12x".
  // Empty text and numbers too big for 64 bits come back as an error code. On failure *out is left
  // as it was.
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  *out = v;
  return true;
}

bool ParseKeyTimes(std::string_view text, std::vector<std::int64_t>* out) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  // The loop runs once more when pos equals the size, so a trailing comma is caught: "100," has
  // size 4, pos becomes 4, and the empty item fails in ParseInt. "100,,200" fails the same way.
  while (pos <= text.size()) {
    const std::size_t comma = text.find(',', pos);
    const std::string_view item = text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos);
    std::int64_t ms;
    if (!ParseInt(item, 0, std::int64_t{1} << 40, &ms)) return false;
    // Times are kept in the order given, neither sorted nor checked for duplicates. Items before a
    // bad one are already in the list, which ParseOptions drops by returning an error.
    out->push_back(ms);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return true;
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv) {
  Options o;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The programs ignore plain arguments; a single dash is a mistyped option, never ignored.
    if (arg.size() < 2 || arg[0] != '-') continue;
    if (arg[1] != '-') return {std::nullopt, "unknown option " + std::string(arg) + " (options start with --)"};
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // Only the first '=' splits, so --record=a=b.mkv names the file a=b.mkv.
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // Takes the text after '=' or else the next argument, moving i past it so the loop does not
    // read it as an option. That argument is taken as it stands, even with a leading dash, which
    // is what lets "--frame-log -" work.
    auto value = [&](std::string_view* out) -> bool {
      if (inline_value) {
        *out = *inline_value;
        return true;
      }
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    auto missing = [&] { return ParseResult{std::nullopt, std::string(name) + " needs a value"}; };
    auto flag = [&](bool* target) -> bool {
      // A switch with any text after '=' is refused, so --headless=0 is an error and not a way to
      // turn it off.
      if (inline_value) return false;
      *target = true;
      return true;
    };
    std::string_view v;
    if (name == "--headless") {
      if (!flag(&o.headless)) return {std::nullopt, "--headless takes no value"};
    } else if (name == "--fullscreen") {
      if (!flag(&o.fullscreen)) return {std::nullopt, "--fullscreen takes no value"};
    } else if (name == "--help") {
      if (!flag(&o.help)) return {std::nullopt, "--help takes no value"};
    } else if (name == "--version") {
      if (!flag(&o.version)) return {std::nullopt, "--version takes no value"};
    } else if (name == "--frames") {
      if (!value(&v)) return missing();
      // "--frames=" counts as having a value, an empty one, so value() succeeds and this test is
      // needed. An empty path would otherwise look the same as an option not given.
      if (v.empty()) return {std::nullopt, "--frames needs a folder"};
      o.frames_dir = v;
    } else if (name == "--frame-log") {
      if (!value(&v)) return missing();
      if (v.empty()) return {std::nullopt, "--frame-log needs a file name"};
      o.frame_log_path = v;
    } else if (name == "--record") {
      if (!value(&v)) return missing();
      if (v.empty()) return {std::nullopt, "--record needs a file name"};
      o.record_path = v;
    } else if (name == "--record-quality") {
      if (!value(&v)) return missing();
      // Only the word is checked here. Whether the quality suits the file type depends on
      // --record, which may come later on the command line.
      if (v != "fast" && v != "share" && v != "lossless")
        return {std::nullopt, "--record-quality takes fast, share or lossless: " + std::string(v)};
      o.record_quality = v;
    } else if (name == "--keys") {
      if (!value(&v)) return missing();
      // Repeating --keys adds to the list, whereas a repeated --scale or --record replaces the
      // earlier value.
      if (!ParseKeyTimes(v, &o.key_times_ms))
        return {std::nullopt, "--keys takes times in milliseconds, separated by commas: " + std::string(v)};
    } else if (name == "--jobs") {
      if (!value(&v)) return missing();
      std::int64_t n;
      // The range makes the cast to int lossless. The default 0, which leaves the choice to the
      // host, cannot be asked for: --jobs 0 is an error.
      if (!ParseInt(v, 1, 1024, &n)) return {std::nullopt, "--jobs takes a whole number from 1 to 1024: " + std::string(v)};
      o.jobs = static_cast<int>(n);
    } else if (name == "--scale" || name == "--record-scale") {
      if (!value(&v)) return missing();
      std::int64_t n;
      // Both scales share one range, and here too 0 is refused, although it is the default of
      // --scale.
      if (!ParseInt(v, 1, 16, &n))
        return {std::nullopt, std::string(name) + " takes a whole number from 1 to 16: " + std::string(v)};
      (name == "--scale" ? o.scale : o.record_scale) = static_cast<int>(n);
    } else if (name == "--start" || name == "--duration" || name == "--data" || name == "--list" ||
               name == "--serve") {
      // Receives the index by pointer so that it, too, can consume the following argument.
      if (!ParsePlayerOption(name, inline_value, argc, argv, &i, &o, &error)) return {std::nullopt, error};
    } else {
      return {std::nullopt, "unknown option " + std::string(name)};
    }
  }
  return {o, {}};
}

// The defaults named in this text are written by hand and have to follow the Options fields, such
// as 4 for record_scale. The same goes for the number ranges and exit statuses, which nothing here
// ties to the code.
std::string UsageText(const std::string& program_name) {
  return "usage: " + program_name + " [options]\n"
         "Plays " + program_name + " on an emulated VGA PC (Mode X, 320 x 240, 256 colours).\n"
         "\n"
         "  --headless           no window; virtual clock, as fast as the machine allows\n"
         "  --frames DIR         write every displayed frame as DIR/NNNNNN.png\n"
         "  --frame-log FILE     write one line per displayed frame\n"
         "  --keys MS[,MS...]    press the space key at each time (ms from start)\n"
         "  --record FILE        record every displayed frame to FILE: .mp4 (H.264) or .mkv (lossless)\n"
         "  --record-scale N     recording size N x 320 by N x 240 (default 4)\n"
         "  --record-quality Q   fast (quickest, largest), share (default for .mp4: small,\n"
         "                       >= 45 dB), lossless (default for .mkv: exact pixels, .mkv only)\n"
         "  --jobs N             record on at most N cores at once (default: fit the cores and\n"
         "                       the memory)\n"
         "  --scale N            window size N x 320 by N x 240 (default: largest that fits)\n"
         "  --fullscreen         full screen (Alt+Enter toggles)\n"
         "  --help, --version    print and exit\n" +
         PlayerUsageText() +
         "\n"
         "--frame-log - writes the log to standard output. Files are written under a temporary\n"
         "name beside their own and take it when complete; FIFOs and devices are written as they are.\n"
         "\n"
         "Exit status: the program's own (0); 1 standard output could not be written; 2 bad\n"
         "options, an unusable output or no window; 3 a capture failed during the run;\n"
         "130 Ctrl-C; 128 + N another signal N (129 SIGHUP, 131 SIGQUIT, 143 SIGTERM);\n"
         "141 the reader of an output went away. Every ending finishes every capture.\n";
}

}  // namespace host
