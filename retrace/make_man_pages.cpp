// Writes the manual pages of retrace and of each part's program (section 6) into a folder,
// from the option table, the window's keys, the exit statuses and the parts list, so that
// they say what --help says.
//   make_man_pages FOLDER
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/exit_status.h"
#include "host/player/controls.h"
#include "host/options/option_table.h"
#include "host/run/run_setup.h"
#include "host/run/usage.h"
#include "parts/show_parts.h"

#ifndef RETRACE_VERSION
// Must be a quoted string literal, since Header joins it to the literals on either side of it at
// compile time.
#define RETRACE_VERSION "unknown"
#endif

namespace {

// Text as roff reads it: backslashes and dashes escaped, a line never taken for a request.
std::string Roff(std::string_view text) {
  // Works in two passes: the first escapes characters, the second guards line starts in the
  // escaped text. "-x\n.y" becomes "\-x\n.y", then "\-x\n\&.y". A line that began with a dash or a
  // backslash needs no guard, as it now starts with an escape.
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
      if (c == '\n') continue;
    }
  }
  std::string safe;
  // The text's own first character counts as a line start, because callers often put it right
  // after a newline. Where it lands inside a line, the "\&" prints nothing and takes no width.
  bool line_start = true;
  for (const char c : out) {
    if (line_start && (c == '.' || c == '\'')) safe += "\\&";
    safe += c;
    line_start = c == '\n';
  }
  return safe;
}

// A sentence: a full stop last and, when asked, a capital first (the options' help stays as
// --help has it, since some begin with a value the user types).
std::string Sentence(std::string_view text, bool capital = true) {
  std::string s(text);
  // Callers run Sentence before Roff: on escaped text, s[0] could be the backslash of an escape
  // and not the letter to raise. The cast is needed because toupper is undefined for negative char
  // values.
  if (capital && !s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  // Empty text stays empty, and a full stop already there is not doubled.
  if (!s.empty() && s.back() != '.') s += '.';
  return s;
}

std::string Options(bool player) {
  std::string page = ".SH OPTIONS\n";
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (!entry.ShownTo(player)) continue;
    page += ".TP\n";
    // .BI and .BR alternate two fonts over their arguments and join them without a space, so the
    // gap before the value and the ", " between the two names have to stand inside quotes.
    if (entry.takes_value())
      page += ".BI " + Roff(entry.name) + " \" " + Roff(entry.ValueFor(player)) + "\"\n";
    else if (!entry.short_name.empty())
      page += ".BR " + Roff(entry.short_name) + " \", \" " + Roff(entry.name) + "\n";
    else
      page += ".B " + Roff(entry.name) + "\n";
    // Roff's line-start guard matters here: the help opens a line of the page, where a leading dot
    // or apostrophe would be read as a request and vanish.
    page += Roff(Sentence(entry.HelpFor(player), false)) + "\n";
    if (!entry.default_value.empty()) page += "Default: " + Roff(entry.default_value) + ".\n";
  }
  return page;
}

std::string Keys(bool player) {
  std::string page = ".SH KEYS\nIn a window, besides closing it:\n";
  // Keys marked show_only are kept off a part's page, since they act only where a show is played.
  for (const host::player::ControlKey& key : host::player::ControlKeys())
    if (!key.show_only || player)
      page += ".TP 18\n.B " + Roff(std::string(key.keys)) + "\n" + Roff(std::string(key.what)) + "\n";
  // .PP ends the tagged list; without it this closing sentence would be set indented under the
  // last key.
  page += ".PP\n" + Roff(Sentence(std::string(host::player::OtherKeysText()))) + "\n";
  return page;
}

std::string Ending(bool player) {
  // The note and each status's text start a line of their own, so both go through Roff; the
  // section headings are already roff and must not, or their dots would be printed.
  std::string page = ".SH OUTPUTS\n" + Roff(host::OutputsNote()) + "\n.SH EXIT STATUS\n";
  for (const host::ExitStatus& s : host::ExitStatuses())
    page += ".TP\n.B " + std::to_string(s.status) + "\n" + Roff(Sentence(s.WhenFor(player))) + "\n";
  return page;
}

std::string Files(std::string_view what) {
  // `what` is the subject of the sentence that follows, so it has to be a plural phrase with a
  // capital and no full stop. The fixed text is escaped by hand, as in "\-\-data".
  return ".SH FILES\n.TP\n.I /usr/share/retrace\n" + Roff(what) +
         " are looked for in the current folder first, then in the folder named by\n.BR \\-\\-data ,\nthen beside the program, then here.\n";
}

std::string Header(std::string_view name, std::string_view summary) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "name \- summary" on a single line under NAME is the form that whatis and apropos index, so
  // the summary must not contain a newline.
  return ".TH " + upper + " 6 \"\" \"Retrace " RETRACE_VERSION "\" \"Games\"\n.SH NAME\n" + Roff(name) + " \\- " +
         Roff(summary) + "\n";
}

std::string SeeAlso(std::string_view self) {
  std::vector<std::string_view> names;
  // The page's own name is left out, so the player's page lists just the parts, and a part's page
  // lists the player first and then its fellow parts in show order.
  if (self != "retrace") names.push_back("retrace");
  for (const parts::Part& p : parts::kShow)
    if (p.name != self) names.push_back(p.name);
  std::string page = ".SH SEE ALSO\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    page += ".BR ";
    page += Roff(names[i]);
    // A comma follows each name but the last: for three names, the first two end in "(6)," and the
    // third in "(6)".
    page += i + 1 < names.size() ? " (6),\n" : " (6)\n";
  }
  return page;
}

std::string PlayerPage() {
  std::string page = Header("retrace", "play a real-time graphics show on an emulated VGA PC");
  // The fixed text here is ready-made roff, with "\fI" switching to italic and "\fR" back; only
  // values from the tables pass through Roff.
  page += ".SH SYNOPSIS\n.B retrace\n[\\fIoptions\\fR] [\\fIPART\\fR...]\n.SH DESCRIPTION\n.B retrace\n";
  page += "plays the show's parts in order (or the parts named, in the order named) in one window,\n"
          "on an emulated PC in Mode X (320 x 240, 256 colours, paced by the vertical retrace).\n"
          "Each part runs on a fresh emulated PC and fresh program state, exactly as its own\n"
          "program shows it, so that any moment is reached exactly: the frame shown after a seek\n"
          "is the frame a run from the start shows at that time.\n"
          ".PP\nHeadless, every part runs at once and their captures are joined: one frame log counted\n"
          "from the show's start, one folder of frames numbered across the show, one video with a\n"
          "chapter a part.\n.SH PARTS\n";
  for (const parts::Part& p : parts::kShow) {
    // Description and length are joined before Sentence sees them, so that the capital and the
    // full stop fall at the two ends of the whole: "Twelve scenes ...; ... long."
    page += ".TP\n.B " + Roff(p.name) + "\n" +
            Roff(Sentence(std::string(p.shows) + "; " + host::LengthText(host::PartLength(p)) + " long")) + "\n";
  }
  page += ".PP\nThe parts' programs are installed beside it and can be run on their own; they take the\n"
          "same options but\n.BR \\-\\-list ,\nand\n.B \\-\\-start\nand\n.B \\-\\-keys\nwithout a part.\n";
  page += Options(true) + Keys(true) + Files("The parts' data files") + Ending(true) + SeeAlso("retrace");
  return page;
}

std::string PartPage(const parts::Part& part) {
  // The summary is the start of a NAME line, so the part's text is used as it stands, without a
  // capital or full stop.
  std::string page = Header(part.name, std::string(part.shows) + ", on an emulated VGA PC");
  page += ".SH SYNOPSIS\n.B " + Roff(part.name) + "\n[\\fIoptions\\fR]\n.SH DESCRIPTION\n.B " + Roff(part.name) +
          "\nshows " + Roff(part.shows) + ",\non an emulated PC in Mode X (320 x 240, 256 colours, paced by the\n"
          "vertical retrace), in a window, or headless with\n.BR \\-\\-headless .\nIt is " +
          Roff(host::LengthText(host::PartLength(part))) + " long" + (part.waits_for_key ? ", unless a key ends it" : "") +
          ", and one part of the show that\n.BR retrace (6)\nplays. The program itself reads no arguments;"
          " the options are the host's.\n";
  if (!part.data.empty()) {
    page += ".PP\nIt reads these data files:\n";
    for (std::size_t i = 0; i < part.data.size(); ++i)
      page += ".I " + Roff(part.data[i]) + (i + 1 < part.data.size() ? "\n" : "\n.PP\n");
  }
  // False selects the part's view of the shared tables: entries not shown to parts drop out, and
  // the help and exit texts come in their part wording.
  page += Options(false) + Keys(false);
  // Follows the same test as the list of data files above, so a part that reads none has neither
  // the list nor a FILES section.
  if (!part.data.empty()) page += Files("Its data files");
  page += Ending(false) + SeeAlso(part.name);
  return page;
}

bool Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a full disk shows up in the state tested next. A failed open
  // also leaves the stream failed, so one test covers opening, writing and closing.
  out.close();
  if (!out) std::fprintf(stderr, "make_man_pages: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_man_pages FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // The error is not looked at here: if the folder cannot be made, each Write into it fails and
  // names its path.
  std::filesystem::create_directories(folder, ec);
  bool ok = Write(folder / "retrace.6", PlayerPage());
  // Write stands before "&& ok" so that one failed page does not stop the others from being
  // written; a single failure still makes the exit status 1.
  for (const parts::Part& p : parts::kShow) ok = Write(folder / (std::string(p.name) + ".6"), PartPage(p)) && ok;
  return ok ? 0 : 1;
}
