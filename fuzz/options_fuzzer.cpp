// Feeds every input to host::ParseOptions as a command line (arguments separated by NUL
// bytes) and checks what it returns: either options within their ranges or a one-line
// error, never both; and options that, written back as a command line, parse the same.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/options/options.h"

namespace {

// Counts the "program" entry too, so an input supplies at most 63 arguments and whatever follows
// them is dropped.
constexpr std::size_t kMaxArguments = 64;

// Lends ParseOptions pointers into `args`, laid out as main receives them: argc leaves out the
// closing null pointer.
host::ParseResult Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return host::ParseOptions(static_cast<int>(args.size()), argv.data());
}

// The command line that asks for exactly these options, by the option table.
std::vector<std::string> CommandLine(const host::Options& o) {
  std::vector<std::string> args = {"program"};
  for (const host::OptionEntry& entry : host::OptionTable()) {
    const auto given = entry.given(o);
    if (!given) continue;
    args.emplace_back(entry.name);
    if (entry.takes_value()) args.push_back(*given);
  }
  return args;
}

bool Same(const host::Options& a, const host::Options& b) {
  for (const host::OptionEntry& entry : host::OptionTable())
    if (entry.given(a) != entry.given(b)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = {"program"};
  std::string current;
  for (std::size_t i = 0; i < size && args.size() < kMaxArguments; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (args.size() < kMaxArguments) args.push_back(current);

  const host::ParseResult r = Parse(args);
  if (!r.options) {
    fuzz::Check(!r.error.empty(), "a refused command line has no reason");
    // One line, unless it quotes an argument that itself holds a line break.
    const bool quotes_break = std::any_of(args.begin(), args.end(), [](const std::string& a) {
      return a.find('\n') != std::string::npos;
    });
    fuzz::Check(quotes_break || r.error.find('\n') == std::string::npos, "the reason is not one line");
    return 0;
  }
  fuzz::Check(r.error.empty(), "accepted options carry an error");
  const host::Options& o = *r.options;
  fuzz::Check(o.scale == 0 || (o.scale >= 1 && o.scale <= 16), "window scale out of range");
  fuzz::Check(o.record_scale >= 1 && o.record_scale <= 16, "recording scale out of range");
  std::size_t longest = 0;
  for (const std::string& a : args) longest = std::max(longest, a.size());
  fuzz::Check(o.frames_dir.size() <= longest && o.frame_log_path.size() <= longest &&
                  o.record_path.size() <= longest && o.data_dir.size() <= longest,
              "a path longer than any argument");
  for (std::int64_t ms : o.key_times_ms) fuzz::Check(ms >= 0 && ms <= (std::int64_t{1} << 40), "key time out of range");

  const host::ParseResult again = Parse(CommandLine(o));
  fuzz::Check(again.options.has_value(), "the options written back are refused");
  fuzz::Check(Same(*again.options, o), "the options written back parse differently");
  return 0;
}
