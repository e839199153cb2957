// Turns a program's --help text into a manual page, so that the manual says exactly what
// the program says about itself. The help is plain text: a usage line, a paragraph that
// says what the program does, then paragraphs of prose and two-column lists
// ("  --name VALUE   what it does", continued on deeper-indented lines).
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace manual {

// One command of a tool with commands (`tool COMMAND --help`): its name and its help.
struct CommandHelp {
  std::string name;
  std::string help;
};

struct PageSource {
  std::string program;   // the command's name, e.g. "facets"
  std::string section;   // "6"
  std::string date;      // the release's date, for the page's footer
  std::string footer;    // the source, e.g. "Retrace 1.0.0"
  std::string manual;    // the manual's title, e.g. "Games"
  std::string help;      // the program's --help
  std::vector<CommandHelp> commands;  // a tool's commands, in the order its help lists them
  std::vector<std::string> see_also;  // other pages, "name(section)"
};

// Thrown when a help text lacks what a page needs (its usage line, its description).
struct HelpFormatError : std::exception {
  explicit HelpFormatError(std::string m) : message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }
  std::string message;
};

// The whole page, in roff with the man macros.
std::string ManualPage(const PageSource& source);

// One line of text, escaped for roff: backslashes, option dashes, a leading dot or quote.
std::string EscapeText(const std::string& text);

// The names a tool's help lists under "Commands:", in order.
std::vector<std::string> ListedCommands(const std::string& help);

}  // namespace manual
