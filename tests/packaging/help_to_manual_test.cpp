// Manual pages made from --help: what a help text becomes in roff, and what it must hold.
#include "help_to_manual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds small help texts to the manual page maker and checks the roff that comes back. This helper
// wraps a help text in fixed page data, so the tests can spell out the title line in full. It
// leaves the command helps and the see-also list empty, and tests that need them fill them in
// before calling ManualPage. The remaining tests call EscapeText and ListedCommands directly, and
// the last one covers input that must end in HelpFormatError.
manual::PageSource Source(const std::string& help) {
  return manual::PageSource{.program = "tool", .section = "6", .date = "2027-01-01", .footer = "Retrace 1.0.0",
                            .manual = "Games", .help = help, .commands = {}, .see_also = {}};
}

// A dash is escaped at the start of a word, when it stands alone, and throughout an option name:
// both hyphens of "--frame-log" change but the one in "retrace-data" stays. A leading dot or quote
// gets \& in front, because roff takes a line that starts with either as a request.
TEST(HelpToManual, EscapesWhatRoffWouldRead) {
  struct Case {
    std::string text, roff;
  } cases[] = {
      {"--frame-log - writes it", "\\-\\-frame\\-log \\- writes it"},   // option dashes are minus signs
      {"run-length encoded, y-up", "run-length encoded, y-up"},          // hyphens in words stay
      {"from -32768 to 32767", "from \\-32768 to 32767"},
      {"[--fit | --fill] (--up y)", "[\\-\\-fit | \\-\\-fill] (\\-\\-up y)"},
      {"a\\b", "a\\eb"},
      {".tsl counts", "\\&.tsl counts"},                                // not a request
      {"'retrace-data COMMAND --help' tells", "\\&'retrace-data COMMAND \\-\\-help' tells"},
      {"  two   spaces  ", "two spaces"},
  };
  for (const Case& c : cases) EXPECT_EQ(manual::EscapeText(c.text), c.roff) << c.text;
}

// The NAME line is the first sentence of the description with its capital lowered and its full
// stop dropped. The deeply indented "that fits)" belongs to the item above it.
TEST(HelpToManual, MakesThePageSectionsFromTheHelp) {
  const std::string page = manual::ManualPage(Source(
      "usage: tool [options] FILE\n"
      "Plays the tool on a PC. It does more.\n"
      "\n"
      "  --scale N            window size N x 320 (default: largest\n"
      "                       that fits)\n"
      "  --help, --version    print and exit\n"
      "\n"
      "Keys in the window:\n"
      "  . ,                one frame forward / back\n"
      "Every other key goes to the program.\n"
      "\n"
      "Exit status: 0 done; 2 bad\n"
      "options.\n"));
  // Each part is searched for separately, so the order of the sections is not checked, only the
  // lines within a part. The term ". ," needs no \& because \fB already keeps its dot off the
  // start of the line.
  for (const char* part : {
           ".TH TOOL 6 \"2027-01-01\" \"Retrace 1.0.0\" \"Games\"\n",
           ".SH NAME\ntool \\- plays the tool on a PC\n",
           ".SH SYNOPSIS\n.B tool\n[options] FILE\n",
           ".SH DESCRIPTION\nPlays the tool on a PC. It does more.\n",
           // A list item and its continuation are one tagged paragraph; the value in italics.
           ".SH OPTIONS\n.TP\n\\fB\\-\\-scale\\fR \\fIN\\fR\nwindow size N x 320 (default: largest that fits)\n",
           ".TP\n\\fB\\-\\-help\\fR, \\fB\\-\\-version\\fR\nprint and exit\n",
           // Other lists stay in the description, their terms in bold; prose after them is a new paragraph.
           ".PP\nKeys in the window:\n.TP\n\\fB. ,\\fR\none frame forward / back\n.PP\nEvery other key goes to the program.\n",
           ".SH EXIT STATUS\n0 done; 2 bad\noptions.\n",
       })
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nnot in:\n" << page;
  // The search is case-sensitive, so the heading EXIT STATUS does not match; only a copy of the
  // help's own wording would.
  EXPECT_EQ(page.find("Exit status"), std::string::npos) << "the heading is not repeated";
}

TEST(HelpToManual, GivesEachCommandASectionAndListsSeeAlso) {
  manual::PageSource source = Source(
      "Usage: tool COMMAND [options] FILE...\n"
      "\n"
      "Converts files.\n"
      "\n"
      "Commands:\n"
      "  a2b        a to b\n"
      "  old        the same as a2b\n");
  // Only a2b has a help of its own. "old" still appears under COMMANDS, since that list comes from
  // the main help.
  source.commands = {{"a2b", "Usage: tool a2b [--up y|z] IN OUT\n\nWrites b.\n\nOptions:\n  --up y|z   the up axis\n"}};
  // Each entry is split before its parenthesis for .BR, which alternates bold and roman, and a
  // comma follows all but the last.
  source.see_also = {"retrace(6)", "facets(6)"};
  const std::string page = manual::ManualPage(source);
  for (const char* part : {
           ".SH COMMANDS\n.TP\n\\fBa2b\\fR\na to b\n.TP\n\\fBold\\fR\nthe same as a2b\n",
           ".SS a2b\n.PP\n.B tool a2b\n[\\-\\-up y|z] IN OUT\n.PP\nWrites b.\n.PP\nOptions:\n.TP\n\\fB\\-\\-up\\fR \\fIy|z\\fR\nthe up axis\n",
           ".SH SEE ALSO\n.BR retrace (6),\n.BR facets (6)\n",
       })
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nnot in:\n" << page;
  EXPECT_EQ(manual::ListedCommands(source.help), (std::vector<std::string>{"a2b", "old"}));
}

TEST(HelpToManual, ListedCommandsSkipsContinuedLines) {
  // "continued" is indented by nine spaces, not two, so it is more text for "one" and not a third
  // command.
  EXPECT_EQ(manual::ListedCommands("Usage: t C\n\nCommands:\n  one    first,\n         continued\n  two    second\n\nMore.\n"),
            (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(manual::ListedCommands("usage: t\nNo commands.\n").empty());
}

TEST(HelpToManual, RefusesAHelpItCannotMakeAPageOf) {
  const char* helps[] = {
      "",                                        // nothing
      "Plays things.\n",                         // no usage line
      "usage:\nPlays things.\n",                 // no program in it
      "usage: tool\n\n  --x   an option\n",     // nothing says what it does
  };
  for (const char* help : helps) EXPECT_THROW(manual::ManualPage(Source(help)), manual::HelpFormatError) << help;
  manual::PageSource source = Source("usage: tool\nDoes.\n");
  source.commands = {{"a", "no usage line\n"}};
  EXPECT_THROW(manual::ManualPage(source), manual::HelpFormatError);
  // With the bad command help still in place, the next throw would prove nothing about the
  // see-also entry.
  source.commands.clear();
  // This entry has no section in parentheses, unlike "retrace(6)".
  source.see_also = {"retrace"};
  EXPECT_THROW(manual::ManualPage(source), manual::HelpFormatError);
}

}  // namespace
