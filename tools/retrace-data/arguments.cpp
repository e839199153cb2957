/*
 * Turns the argument strings into options and operands in one pass, left to right, and converts
 * option texts to numbers only when a command asks for them. ParseArguments checks names and
 * whether a value is there; a malformed number is found later, by the getters. Those build on one
 * another: Positive calls Number, which calls Value. An absent option comes back as nullopt, and a
 * bad one throws UsageError.
 */
#include "tools/retrace-data/arguments.h"

#include <charconv>
#include <cmath>

#include "tools/retrace-data/decimal.h"

namespace rdata {

ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::vector<OptionInfo>& options) {
  ParsedArguments parsed;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    // The length test must come before a[1] is read below; it also makes "" and "-" operands.
    if (options_done || a.size() < 2 || a[0] != '-') {
      parsed.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      parsed.help = true;
      continue;
    }
    // A negative number such as "-5" ends here too, unless it follows "--" or is taken as an
    // option's value.
    if (a[1] != '-') throw UsageError("unknown option '" + a + "'");
    const auto equals = a.find('=');
    // In "--fit=385" the '=' is at index 5, so the name is the 3 characters from index 2 and the
    // value starts at index 6.
    const std::string name = a.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionInfo* known = nullptr;
    for (const OptionInfo& s : options) {
      if (s.name == name) known = &s;
    }
    if (known == nullptr) throw UsageError("unknown option '--" + name + "'");
    if (!known->takes_value) {
      if (equals != std::string::npos) throw UsageError("option '--" + name + "' takes no value");
      parsed.options[name].push_back("");
    } else if (equals != std::string::npos) {
      parsed.options[name].push_back(a.substr(equals + 1));
    } else {
      if (i + 1 >= args.size()) throw UsageError("option '--" + name + "' needs a value");
      // The next argument is taken whatever it looks like, so "--scale -1" stores "-1"; the
      // increment keeps the loop from reading it again.
      parsed.options[name].push_back(args[++i]);
    }
  }
  return parsed;
}

std::optional<std::string> ParsedArguments::Value(const std::string& name) const {
  const auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  // Repeats are refused here and not while parsing, so a flag that is read only through Has may be
  // repeated.
  if (it->second.size() > 1) throw UsageError("option '--" + name + "' is given more than once");
  return it->second.front();
}

std::optional<double> ParsedArguments::Number(const std::string& name) const {
  const auto text = Value(name);
  if (!text) return std::nullopt;
  const auto value = ParseDecimal(*text);
  if (!value) throw UsageError("option '--" + name + "': '" + *text + "' is not a number");
  return value;
}

std::optional<double> ParsedArguments::Positive(const std::string& name) const {
  const auto value = Number(name);
  // Written as a negated comparison so that a NaN would be refused as well.
  if (value && !(*value > 0)) throw UsageError("option '--" + name + "' must be above 0");
  return value;
}

std::optional<int> ParsedArguments::Integer(const std::string& name, int low, int high) const {
  const auto text = Value(name);
  if (!text) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // from_chars stops at the first character that does not fit, so "12x" parses as 12 and only the
  // comparison of end with the text's end refuses it.
  if (text->empty() || ec != std::errc() || end != text->data() + text->size() || value < low || value > high) {
    throw UsageError("option '--" + name + "': '" + *text + "' is not a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
  }
  return value;
}

}  // namespace rdata
