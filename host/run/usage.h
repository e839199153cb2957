// What --help and the manual pages say besides the options' own lines: the keys of the
// window, how outputs are written, and the exit statuses.
#pragma once

#include <string>
#include <string_view>

namespace host {

// How outputs are written, in a sentence or two.
std::string_view OutputsNote();

// The options' lines of --help, for a program or for the player, wrapped to 92 columns.
std::string OptionsHelp(bool player);

// A program's --help: its usage line, the options, the notes.
std::string UsageText(const std::string& program_name);

// The lines after the options, for a program or for the player: the window's keys, the
// outputs, the exit statuses.
std::string UsageNotes(bool player);

// Says that the command line is wrong: "NAME: MESSAGE" and where to read on ("Try 'NAME
// --help'"), on standard error; returns the usage status.
int UsageError(std::string_view program_name, std::string_view message);

}  // namespace host
