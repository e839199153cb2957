/*
 * Picks a command by the first argument, parses the rest, calls the command's function with a
 * Reporter and turns exceptions into a message and an exit status. The lookup and the general help
 * both walk AllCommands, so a command added there is found and listed without a change here. The
 * other functions serve the commands themselves: they fold repeated warnings into one line, settle
 * how a model is placed and wrap paragraphs of help.
 */
#include "tools/retrace-data/commands.h"

#include <algorithm>
#include <map>
#include <new>
#include <sstream>

#include "tools/retrace-data/printable.h"

namespace rdata {

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const char* const kToolVersion = RETRACE_VERSION;

void Reporter::Warnings(const std::string& file, const Findings& findings) {
  // The same warning of many places is one line: how many, and the first few places.
  constexpr std::size_t kPlacesShown = 3;
  // The map sorts by text, so this list keeps the order in which the messages first came up.
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> places;
  for (const Finding& f : findings.All()) {
    auto [it, added] = places.try_emplace(f.what);
    if (added) order.push_back(f.what);
    it->second.push_back(f.where);
  }
  for (const std::string& what : order) {
    const std::vector<std::string>& where = places.at(what);
    err_ << "retrace-data " << command_ << ": warning: " << file << ": ";
    if (where.size() == 1) {
      err_ << (where[0].empty() ? "" : Printable(where[0]) + ": ") << Printable(what) << "\n";
      continue;
    }
    std::string list;
    // Empty places are left out of the list but still count in the total. Five findings at a, b,
    // c, d and e give "(5 times: a, b, c and 2 more)".
    for (std::size_t i = 0; i < where.size() && i < kPlacesShown; i++) {
      if (!where[i].empty()) list += (list.empty() ? "" : ", ") + where[i];
    }
    if (where.size() > kPlacesShown) list += (list.empty() ? "" : " and ") + std::to_string(where.size() - kPlacesShown) + " more";
    err_ << Printable(what) << " (" << where.size() << " times" << (list.empty() ? "" : ": " + list) << ")\n";
  }
}

PlacementOptions PlacementArguments(const ParsedArguments& args, double default_fit) {
  PlacementOptions options;
  options.scale = args.Positive("scale");
  options.fit = args.Positive("fit");
  if (options.scale && options.fit) throw UsageError("--scale and --fit cannot be given together");
  if (args.Has("keep-units")) {
    if (options.scale || options.fit || args.Has("center")) {
      throw UsageError("--keep-units keeps the file's own units and origin, so it cannot be given with --scale, --fit or --center");
    }
    return options;
  }
  options.center = true;
  // The default applies only when neither option was given, so scale and fit are never both set on
  // return.
  if (!options.scale && !options.fit) options.fit = default_fit;
  return options;
}

// Fills lines greedily, and any run of white space in the text, newlines included, becomes one
// space. With width 10, "aaa bbb cccc" breaks before "cccc", since 7 + 1 + 4 is 12. A word longer
// than the width is not cut but gets a line of its own, and empty text gives an empty string.
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string out, line, word;
  std::istringstream words(text);
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return line.empty() ? out : out + line + "\n";
}

namespace {

void ToolHelp(std::ostream& out) {
  out << "Usage: retrace-data COMMAND [options] FILE...\n"
         "\n"
         "Converts between the show's data files and the formats of modelling and painting\n"
         "programs, and checks data files against the show's rules.\n"
         "\n"
         "Commands:\n";
  for (const Command& c : AllCommands()) {
    // The column is 11 wide and the subtraction is unsigned, so names and aliases must not be
    // longer than that; one of 10 characters or fewer also leaves a gap before the summary.
    out << "  " << c.name << std::string(11 - c.name.size(), ' ') << c.summary << "\n";
    for (const std::string& alias : c.aliases) out << "  " << alias << std::string(11 - alias.size(), ' ') << "the same as " << c.name << "\n";
  }
  out << "\n"
         "'retrace-data COMMAND --help' tells more about a command. An output file is written\n"
         "whole or not at all. Exit status: 0 done, 1 bad data (or faults found by check),\n"
         "2 bad arguments. 'retrace-data --version' prints the version.\n";
}

void CommandHelp(const Command& c, std::ostream& out) {
  out << "Usage: retrace-data " << c.name << " " << c.synopsis << "\n\n" << c.help;
}

}  // namespace

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "retrace-data: no command given\nTry 'retrace-data --help'.\n";
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    ToolHelp(out);
    return 0;
  }
  if (args[0] == "--version") {
    out << "retrace-data " << kToolVersion << "\n";
    return 0;
  }
  // Points into the list AllCommands returns by reference, so nothing is copied. The loop does not
  // stop at a match: names and aliases have to be distinct, or the last match wins.
  const Command* command = nullptr;
  for (const Command& c : AllCommands()) {
    if (c.name == args[0] || std::find(c.aliases.begin(), c.aliases.end(), args[0]) != c.aliases.end()) command = &c;
  }
  if (command == nullptr) {
    err << "retrace-data: unknown command '" << args[0] << "'\nTry 'retrace-data --help'.\n";
    return 2;
  }
  const std::string& invoked = args[0];  // an old name keeps its messages
  Reporter report(out, err, invoked);
  try {
    const ParsedArguments parsed = ParseArguments({args.begin() + 1, args.end()}, command->options);
    // Comes before the count of operands, so that a command's --help works without file names.
    if (parsed.help) {
      CommandHelp(*command, out);
      return 0;
    }
    const int n = static_cast<int>(parsed.operands.size());
    if (n < command->min_operands || n > command->max_operands) {
      throw UsageError(command->min_operands == command->max_operands
                           ? "expected " + std::to_string(command->min_operands) + " file names, got " + std::to_string(n)
                           : "expected at least " + std::to_string(command->min_operands) + " file name");
    }
    return command->run(parsed, report);
  } catch (const UsageError& e) {
    err << "retrace-data " << invoked << ": " << Printable(e.what()) << "\nTry 'retrace-data " << invoked << " --help'.\n";
    return 2;
  } catch (const DataError& e) {
    err << "retrace-data " << invoked << ": " << Printable(e.what()) << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    err << "retrace-data " << invoked << ": out of memory\n";
    return 1;
  } catch (const std::exception& e) {
    err << "retrace-data " << invoked << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace rdata
