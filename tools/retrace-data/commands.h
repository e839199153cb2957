// The tool's commands, and how a run of the tool reports: results on standard output,
// warnings and errors on standard error, exit status 0 (done), 1 (bad data, a failed
// write, or faults found by check) or 2 (bad arguments).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/retrace-data/arguments.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/placement.h"

namespace rdata {

class Reporter {
 public:
  Reporter(std::ostream& out, std::ostream& err, std::string command)
      : out_(out), err_(err), command_(std::move(command)) {}
  std::ostream& out() { return out_; }
  // Every warning (and, for conversions, every fault treated as one) of `file`.
  void Warnings(const std::string& file, const Findings& findings);

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::string command_;
};

struct Command {
  std::string name;
  std::vector<std::string> aliases;  // other names it answers to, for old scripts
  std::string synopsis;  // the operands after the name, e.g. "[options] IN.obj OUT.tsl"
  std::string summary;   // one line for the tool's --help
  std::string help;      // the command's --help, after its usage line
  std::vector<OptionInfo> options;
  int min_operands = 2;
  int max_operands = 2;
  int (*run)(const ParsedArguments& args, Reporter& report) = nullptr;
};

Command Model2TslCommand();
Command Tsl2ObjCommand();
Command Image2PcxCommand();
Command Pcx2PngCommand();
Command Xyz2DotCommand();
Command Dot2XyzCommand();
Command CheckCommand();

// --scale, --fit, --center and --keep-units as the converting commands take them. Models,
// clouds and molecules come in every unit and about every origin: unless the file's own
// are asked for (--keep-units), they are centred, and scaled to `default_fit` when neither
// --scale nor --fit is given. UsageError for options that contradict each other.
PlacementOptions PlacementArguments(const ParsedArguments& args, double default_fit);

// A paragraph of a command's help made of lines of at most `width` characters, each
// ending in a newline: for the paragraphs that name formats from the format table.
std::string Wrapped(const std::string& text, std::size_t width = 86);

// The commands this build of the tool has, in the order its help lists them.
const std::vector<Command>& AllCommands();

// The whole tool: args are the arguments after the program name.
// The tool's version, as `--version` prints it.
extern const char* const kToolVersion;

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rdata
