// What --help and the manual pages say besides the options' own lines: the keys of the
// window, how outputs are written, and the exit statuses.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

struct ExitStatus {
  int status;
  std::string_view when;
};

// Every status a run can end with, in order.
std::span<const ExitStatus> ExitStatuses();

// How outputs are written, in a sentence or two.
std::string_view OutputsNote();

// The options' lines of --help, for a program or for the player, wrapped to 92 columns.
std::string OptionsHelp(bool player);

// The lines after the options: the window's keys, the outputs, the exit statuses.
std::string UsageNotes();

}  // namespace host
