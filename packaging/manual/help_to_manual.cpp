/*
 * Turns plain help text into a roff manual page. ManualPage splits the help into lines, reads the
 * usage line, cuts the rest into blocks at blank lines and gathers the blocks into description,
 * options, commands and exit status, with RenderBlock writing the roff for each. Help for single
 * commands takes the same path and becomes subsections of COMMANDS. Layout carries the meaning: an
 * unindented line is prose, an indented one is an item or its continuation. A missing usage line,
 * program name or description raises HelpFormatError.
 */
#include "help_to_manual.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace manual {

namespace {

// Trailing blanks and carriage returns go, so a line of spaces becomes empty and separates blocks
// like a truly blank one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Counts leading spaces only; a tab counts as text. An empty line gives npos, not 0, so callers
// test for emptiness first.
size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Runs of spaces become one: roff keeps every space of a filled line.
std::string Squeeze(const std::string& s) {
  std::string out;
  for (char c : Trim(s)) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// The length test comes first because the loop indexes s up to the prefix's length.
bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

// A word that names an option or a negative number: every dash is a minus sign, so that
// the page shows (and a reader copies) plain ASCII dashes.
bool IsDashWord(const std::string& word) {
  // Opening brackets and quotes are skipped, so "[--loop]" counts as a dash word while
  // "left-right" does not.
  const size_t first = word.find_first_not_of("([\"'`");
  return first != std::string::npos && word[first] == '-';
}

std::string EscapeWord(const std::string& word) {
  const bool dashes = IsDashWord(word);
  std::string out;
  for (char c : word) {
    // A backslash would start a roff escape, so it is written as \e, which prints one. With dashes
    // set, inner dashes change too: "--no-sound" becomes "\-\-no\-sound".
    if (c == '\\') out += "\\e";
    else if (c == '-' && dashes) out += "\\-";
    else out += c;
  }
  return out;
}

// Words of a line, escaped, joined by single spaces; no roff line may start with a dot or a
// quote, which would make it a request.
std::string EscapeWords(const std::string& text, bool guard_start) {
  std::string out;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!out.empty()) out += ' ';
    out += EscapeWord(word);
  }
  // \& prints nothing but takes the first column. Callers pass guard_start as false when other
  // text already precedes the words on the output line.
  if (guard_start && !out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A list item's term: options in bold and their values in italics; any other term (a key,
// a file type) in bold.
std::string Term(const std::string& term) {
  const std::string squeezed = Squeeze(term);
  if (!IsDashWord(squeezed)) {
    std::string bold = "\\fB";
    bold += EscapeWords(squeezed, false);
    bold += "\\fR";
    return bold;
  }
  std::ostringstream out;
  std::istringstream words(squeezed);
  bool first = true;
  for (std::string word; words >> word; first = false) {
    // The comma is taken off before the font is chosen and put back after \fR, so it prints in
    // roman: "-v, --volume N" gives bold -v, a plain comma, bold --volume and italic N. A word
    // that is just a comma stays whole.
    const bool comma = word.size() > 1 && word.back() == ',';
    if (comma) word.pop_back();
    out << (first ? "" : " ") << (IsDashWord(word) ? "\\fB" : "\\fI") << EscapeWord(word) << "\\fR" << (comma ? "," : "");
  }
  return out.str();
}

// One entry of an indented list; indent is kept so that later lines can be told apart as siblings
// or continuations.
struct Item {
  size_t indent = 0;
  std::string term;
  std::string text;
};

// "  TERM  TEXT": a term and its text, apart by two spaces or more. A line that is only
// indented has no text (yet).
Item ParseItem(const std::string& line) {
  // "  -o FILE  Writes FILE" gives indent 2, term "-o FILE" and text "Writes FILE": the single
  // space inside the term does not split it. The line must not be empty, since an indent of npos
  // would make substr throw.
  Item item;
  item.indent = Indent(line);
  const std::string rest = line.substr(item.indent);
  const size_t gap = rest.find("  ");
  if (gap == std::string::npos) {
    item.term = rest;
  } else {
    item.term = rest.substr(0, gap);
    item.text = Trim(rest.substr(gap));
  }
  return item;
}

// A block of the help (lines between blank lines) in roff: prose is filled, items become
// tagged paragraphs, and prose after items starts a new paragraph.
std::string RenderBlock(const std::vector<std::string>& block, bool open_paragraph) {
  std::string out;
  bool in_items = false;
  bool item_open = false;
  size_t item_indent = 0;
  // Text is held back until the item ends, because following lines may still add to it. Each
  // branch that starts something new must flush first, or the text would land under the wrong
  // term.
  auto flush_item = [&](std::string& pending) {
    if (!pending.empty()) out += EscapeWords(pending, true) + "\n";
    pending.clear();
  };
  std::string pending;  // the current item's text, continued over lines
  if (open_paragraph) out += ".PP\n";
  for (const std::string& line : block) {
    const size_t indent = Indent(line);
    if (indent == 0) {
      flush_item(pending);
      if (in_items) out += ".PP\n";
      in_items = item_open = false;
      out += EscapeWords(line, true) + "\n";
      continue;
    }
    // With an item at indent 2, a line at indent 14 continues its text, even if it looks like a
    // term itself; another line at indent 2 starts the next item.
    if (item_open && indent > item_indent) {
      // When the term stood alone on its line, pending now begins with a space; EscapeWords drops
      // it on output.
      pending += ' ';
      pending += Trim(line);
      continue;
    }
    flush_item(pending);
    const Item item = ParseItem(line);
    // .TP takes the next output line as the tag and what follows as the indented body, so the term
    // needs a line of its own.
    out += ".TP\n" + Term(item.term) + "\n";
    pending = item.text;
    in_items = item_open = true;
    item_indent = item.indent;
  }
  flush_item(pending);
  return out;
}

// Blocks are never empty, however many blank lines follow each other; callers rely on this when
// they read block[0].
std::vector<std::vector<std::string>> Blocks(const std::vector<std::string>& lines, size_t from) {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> current;
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].empty()) {
      if (!current.empty()) blocks.push_back(current);
      current.clear();
    } else {
      current.push_back(lines[i]);
    }
  }
  // The last block usually has no blank line after it to close it.
  if (!current.empty()) blocks.push_back(current);
  return blocks;
}

struct Usage {
  std::string program;
  std::string operands;
};

Usage ParseUsage(const std::string& line, const std::string& who) {
  if (!StartsWithNoCase(line, "usage:")) throw HelpFormatError(who + ": the help does not start with a usage line");
  // Six is the length of "usage:". From "Usage: tool [-v] FILE" the program is "tool" and the
  // operands are "[-v] FILE"; who only labels the error messages.
  std::istringstream words(line.substr(6));
  Usage usage;
  words >> usage.program;
  std::getline(words, usage.operands);
  if (usage.program.empty()) throw HelpFormatError(who + ": the usage line names no program");
  usage.operands = Trim(usage.operands);
  return usage;
}

std::string Synopsis(const std::string& command, const std::string& operands) {
  // The command follows a macro and needs no guard, while the operands start a line and do.
  std::string out = ".B " + EscapeWords(command, false) + "\n";
  if (!operands.empty()) out += EscapeWords(operands, true) + "\n";
  return out;
}

// True for a block whose lines are all indented, apart from an optional "Options:" heading, and
// whose first entry begins with a dash. Later entries need no dash, so continuation lines and
// items such as keys may follow. A heading with nothing below it is no list.
bool IsOptionList(const std::vector<std::string>& block) {
  size_t first = 0;
  if (block[0] == "Options:") first = 1;
  if (first >= block.size()) return false;
  for (size_t i = first; i < block.size(); ++i)
    if (Indent(block[i]) == 0) return false;
  return IsDashWord(Trim(block[first]));
}

// The first sentence of the description, as the NAME line's summary ("plays ...").
std::string Summary(const std::vector<std::string>& description) {
  std::string text;
  for (const std::string& line : description) {
    if (!text.empty()) text += ' ';
    text += Trim(line);
  }
  // The lines are joined before the search, so a sentence may end at a line break. "Plays a tune.
  // Loops it." becomes "plays a tune"; a lone sentence loses its final period just below.
  const size_t end = text.find(". ");
  if (end != std::string::npos) text.resize(end);
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string EscapeText(const std::string& text) { return EscapeWords(text, true); }

// Collects the command names in the order listed, from the exact line "Commands:" to the next
// blank or unindented line. Without such a line the result is empty.
std::vector<std::string> ListedCommands(const std::string& help) {
  std::vector<std::string> names;
  bool listing = false;
  size_t name_indent = 0;
  for (const std::string& line : SplitLines(help)) {
    if (line == "Commands:") {
      listing = true;
    } else if (listing) {
      if (line.empty() || Indent(line) == 0) break;
      const Item item = ParseItem(line);
      // The first entry sets the column for all names; a line at another indent adds none.
      if (names.empty()) name_indent = item.indent;
      // Deeper lines continue the text of the command above.
      if (item.indent == name_indent) names.push_back(item.term);
    }
  }
  return names;
}

std::string ManualPage(const PageSource& source) {
  const std::vector<std::string> lines = SplitLines(source.help);
  size_t at = 0;
  while (at < lines.size() && lines[at].empty()) ++at;
  if (at == lines.size()) throw HelpFormatError(source.program + ": the help is empty");
  const Usage usage = ParseUsage(lines[at], source.program);
  auto blocks = Blocks(lines, at + 1);
  // The block after the usage line must open with prose, because it supplies the NAME summary.
  if (blocks.empty() || Indent(blocks[0][0]) != 0) throw HelpFormatError(source.program + ": the help does not say what the program does");
  const std::vector<std::string> description = blocks[0];

  std::string described, options, commands, exit_status;
  // Blocks of one kind are gathered in the help's order, wherever they stand. The i > 0 tests keep
  // the opening block out of the options and exit status; what matches no case joins the
  // description.
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto& block = blocks[i];
    if (block[0] == "Commands:") {
      commands += RenderBlock({block.begin() + 1, block.end()}, false);
    } else if (i > 0 && IsOptionList(block)) {
      options += RenderBlock(block[0] == "Options:" ? std::vector<std::string>(block.begin() + 1, block.end()) : block, false);
    } else if (i > 0 && StartsWithNoCase(block[0], "exit status")) {
      std::vector<std::string> text = block;
      // "Exit status: 0 done; ..." under its own heading reads "0 done; ...".
      const std::string heading = "exit status:";
      std::string& first = text[0];
      if (StartsWithNoCase(first, heading)) first = Trim(first.substr(heading.size()));
      if (!first.empty()) first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
      // The section heading already starts a paragraph, so only second and later blocks open one
      // with .PP.
      exit_status += RenderBlock(text, !exit_status.empty());
    } else {
      described += RenderBlock(block, !described.empty());
    }
  }

  const std::string name = EscapeWords(usage.program, false);
  std::string page = ".TH " + Upper(name) + " " + source.section + " \"" + source.date + "\" \"" + source.footer + "\" \"" + source.manual + "\"\n";
  // Left-aligned and unhyphenated, so that option names and file names stay whole.
  page += ".nh\n.ad l\n";
  // Tools that index manual pages expect this "name \- summary" form under NAME.
  page += ".SH NAME\n" + name + " \\- " + EscapeWords(Summary(description), false) + "\n";
  page += ".SH SYNOPSIS\n" + Synopsis(usage.program, usage.operands);
  page += ".SH DESCRIPTION\n" + described;
  if (!options.empty()) page += ".SH OPTIONS\n" + options;
  // Either source is enough for the section: the list in the main help, or the separate help of
  // single commands, which follows it.
  if (!commands.empty() || !source.commands.empty()) {
    page += ".SH COMMANDS\n" + commands;
    for (const CommandHelp& command : source.commands) {
      const std::vector<std::string> command_lines = SplitLines(command.help);
      size_t first = 0;
      while (first < command_lines.size() && command_lines[first].empty()) ++first;
      if (first == command_lines.size()) throw HelpFormatError(usage.program + " " + command.name + ": the help is empty");
      const Usage command_usage = ParseUsage(command_lines[first], usage.program + " " + command.name);
      // "Usage: tool command operands": the command's name is the first operand word.
      std::istringstream words(command_usage.operands);
      std::string command_name, operands;
      // For "Usage: tool play [-l] FILE" the name is "play" and the synopsis shows "tool play" in
      // bold, then "[-l] FILE". The heading uses this name; command.name serves only in error
      // messages.
      words >> command_name;
      std::getline(words, operands);
      page += ".SS " + EscapeWords(command_name, false) + "\n";
      page += ".PP\n" + Synopsis(command_usage.program + " " + command_name, Trim(operands));
      // Here blocks are not sorted by kind: a command's options stay in place within its
      // subsection.
      for (const auto& block : Blocks(command_lines, first + 1)) page += RenderBlock(block, true);
    }
  }
  if (!exit_status.empty()) page += ".SH EXIT STATUS\n" + exit_status;
  if (!source.see_also.empty()) {
    page += ".SH SEE ALSO\n";
    for (size_t i = 0; i < source.see_also.size(); ++i) {
      const std::string& ref = source.see_also[i];
      const size_t open = ref.find('(');
      const std::string sep = i + 1 < source.see_also.size() ? "," : "";
      if (open == std::string::npos) throw HelpFormatError("see also: '" + ref + "' is not NAME(SECTION)");
      // .BR alternates bold and roman between arguments, so "tool(1)" is split into "tool" and
      // "(1)", which print without a gap. The comma is attached to the second argument to stay
      // roman and close up.
      page += ".BR " + EscapeWords(ref.substr(0, open), false) + " " + ref.substr(open) + sep + "\n";
    }
  }
  return page;
}

}  // namespace manual
