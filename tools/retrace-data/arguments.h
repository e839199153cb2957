// Command-line options of the form --name, --name VALUE or --name=VALUE, and operands.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rdata {

// A bad command line: the message, then a hint to --help; exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionInfo {
  std::string name;  // without the dashes
  bool takes_value = false;
};

struct ParsedArguments {
  std::map<std::string, std::vector<std::string>> options;  // every value given, in order
  std::vector<std::string> operands;
  bool help = false;  // --help or -h

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The option's value when given once; UsageError when given more than once.
  std::optional<std::string> Value(const std::string& name) const;
  std::optional<double> Number(const std::string& name) const;        // a finite number
  std::optional<double> Positive(const std::string& name) const;      // a number above 0
  std::optional<int> Integer(const std::string& name, int low, int high) const;
};

// UsageError for an option not in `options`, or one that lacks its value. "--" ends the
// options; a lone "-" is an operand.
ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::vector<OptionInfo>& options);

}  // namespace rdata
