// retrace-data's manual page, as the build made it, against the tool's own command table:
// every command has its section there, and every option a command takes is in it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/retrace-data/commands.h"

namespace {

std::string Escaped(const std::string& option) {
  std::ostringstream out;
  out << "\\-\\-";
  for (char c : option) {
    if (c == '-') out << '\\';
    out << c;
  }
  return out.str();
}

TEST(ToolManualPage, HoldsEveryCommandAndEachOfItsOptions) {
  std::ifstream file(RETRACE_BINARY_DIR "/man/retrace-data.6");
  ASSERT_TRUE(file) << "no manual page of retrace-data in the build";
  std::stringstream text;
  text << file.rdbuf();
  const std::string page = text.str();
  for (const rdata::Command& command : rdata::AllCommands()) {
    const size_t start = page.find(".SS " + command.name + "\n");
    ASSERT_NE(start, std::string::npos) << command.name << " has no section";
    const size_t end = std::min(page.find("\n.SS ", start + 1), page.find("\n.SH ", start + 1));
    const std::string section = page.substr(start, end - start);
    for (const rdata::OptionInfo& option : command.options)
      EXPECT_NE(section.find(Escaped(option.name)), std::string::npos) << command.name << " --" << option.name;
    for (const std::string& alias : command.aliases)
      EXPECT_NE(page.find("\\fB" + alias + "\\fR\nthe same as " + command.name), std::string::npos) << alias;
  }
}

}  // namespace
