#include "host/options/options.h"

#include <string_view>

namespace host {

namespace {

// Why `name` is refused, with the option nearest to it when one is near enough to be meant.
std::string UnknownOptionError(std::string_view name, const OptionEntry* entry, bool player) {
  std::string error = "unknown option " + std::string(name);
  if (entry) return error + " (it is retrace's)";
  const std::string_view nearest = NearestOption(name, player);
  if (!nearest.empty()) error.append(": did you mean ").append(nearest).append("?");
  return error;
}

}  // namespace

ReadArguments ReadCommandLine(int argc, const char* const* argv, bool player) {
  ReadArguments read;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Plain arguments are the caller's; a single dash is a mistyped option, never plain.
    if (arg.size() < 2 || arg[0] != '-') {
      read.plain.emplace_back(arg);
      continue;
    }
    const auto eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const OptionEntry* entry = FindOption(name);
    if (!entry || (entry->user == OptionUser::kPlayer && !player)) {
      read.error = UnknownOptionError(name, entry, player);
      return read;
    }
    GivenOption given{entry, {}};
    if (!entry->takes_value()) {
      if (eq != std::string_view::npos) {
        read.error = std::string(name) + " takes no value";
        return read;
      }
    } else if (eq != std::string_view::npos) {
      given.value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      given.value = argv[++i];
    } else {
      read.error = std::string(name) + " needs a value";
      return read;
    }
    read.options.push_back(std::move(given));
  }
  return read;
}

std::string TakeOptions(const std::vector<GivenOption>& given, Options* options) {
  for (const GivenOption& g : given) {
    std::string error;
    if (!g.entry->take(*g.entry, g.value, options, &error)) return error;
  }
  return {};
}

ParseResult ParseOptions(int argc, const char* const* argv) {
  const ReadArguments read = ReadCommandLine(argc, argv, false);
  if (!read.error.empty()) return {std::nullopt, read.error};
  // A program reads no arguments: one given is a mistake the user should hear of.
  if (!read.plain.empty()) return {std::nullopt, "unexpected argument " + read.plain.front() + " (only options are taken)"};
  Options o;
  if (std::string error = TakeOptions(read.options, &o); !error.empty()) return {std::nullopt, std::move(error)};
  return {o, {}};
}

}  // namespace host
