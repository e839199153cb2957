/*
 * Builds the text of --help and of command-line errors. Option lines come from the option table
 * and exit statuses from their own table, both laid out by one wrapping helper, so a new table
 * entry appears in the help without a change here. The player flag selects the wording for a
 * player or for a single program.
 */
#include "host/run/usage.h"

#include <cstdio>

#include "host/base/exit_status.h"
#include "host/player/controls.h"
#include "host/options/option_table.h"

namespace host {

namespace {

constexpr std::size_t kHelpColumn = 23;
constexpr std::size_t kWidth = 92;

// `text` wrapped at word boundaries to kWidth columns: its first line after `first` (padded
// to `indent`, or two spaces after it when longer), the others indented by `indent`.
std::string Wrapped(const std::string& first, std::string_view text, std::size_t indent) {
  std::string out = first;
  // With an indent of 23, a head of 22 characters gets one space and one of 23 gets two, so head
  // and text never touch.
  if (!first.empty()) out.append(first.size() + 1 > indent ? 2 : indent - first.size(), ' ');
  std::size_t column = out.size();
  bool line_start = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // The 1 is the space before the word, so a line of exactly kWidth still fits. A word too long
    // for any line is not split: at the start of a line it is placed as it is, which also keeps
    // the loop from adding empty lines.
    if (!line_start && column + 1 + word.size() > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_start = false;
  }
  return out + "\n";
}

}  // namespace

std::string_view OutputsNote() {
  return "--frame-log - writes the log to standard output. Files are written under a temporary "
         "name beside their own and take it when complete; FIFOs and devices are written as they are. "
         "Every ending finishes every capture.";
}

std::string OptionsHelp(bool player) {
  std::string text;
  for (const OptionEntry& entry : OptionTable()) {
    // Entries not meant for this audience are left out of its help.
    if (!entry.ShownTo(player)) continue;
    std::string left = "  ";
    if (!entry.short_name.empty()) left.append(entry.short_name).append(", ");
    left += entry.name;
    if (entry.takes_value()) left.append(" ").append(entry.ValueFor(player));
    std::string help(entry.HelpFor(player));
    if (!entry.default_value.empty()) help.append(" (default: ").append(entry.default_value).append(")");
    text += Wrapped(left, help, kHelpColumn);
  }
  return text;
}

std::string UsageText(const std::string& program_name) {
  return "usage: " + program_name + " [options]\n"
         "Plays " + program_name + " on an emulated VGA PC (Mode X, 320 x 240, 256 colours).\n"
         "\n" +
         OptionsHelp(false) + UsageNotes(false);
}

std::string UsageNotes(bool player) {
  std::string text = "\nKeys in the window:\n" + player::ControlsHelpText(player);
  text += '\n';
  text += Wrapped("", OutputsNote(), 0);
  text += "\nExit status:\n";
  for (const ExitStatus& s : kExitStatuses) {
    // Room enough for any 32-bit status: two spaces, at most 11 characters and the terminator make
    // 14.
    char head[16];
    std::snprintf(head, sizeof head, "  %d", s.status);
    // A one-digit status fills 3 columns and gets 4 spaces, a three-digit one fills 5 and gets 2,
    // so the texts line up at column 7.
    text += Wrapped(head, s.WhenFor(player), 7);
  }
  return text;
}

int UsageError(std::string_view program_name, std::string_view message) {
  std::fflush(stdout);
  // A string_view need not end in a null character, so each is printed with its length as the
  // precision.
  std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help' for more information.\n", static_cast<int>(program_name.size()),
               program_name.data(), static_cast<int>(message.size()), message.data(),
               static_cast<int>(program_name.size()), program_name.data());
  return kUsageStatus;
}

}  // namespace host
