// A program's window run as a player of that one part, and the options a player passes
// on to its parts' processes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/options/options.h"

namespace host {

// Plays the program in a window as a player of one part: this executable again, served.
// Its captures get the frames shown, in the order shown.
int PlayProgramInWindow(int argc, char** argv, const std::string& program_name, const Options& options,
                        std::vector<std::unique_ptr<Capture>>& captures);

// The options a part's processes get from the player's: scripted keys and data.
std::vector<std::string> PartArguments(const Options& options);

}  // namespace host
