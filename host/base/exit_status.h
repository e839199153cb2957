// Every status a run can end with, in one place: the names the code returns, the line
// --help and the manual pages give each, and the rows of the README's table of how a run
// ends (a test holds the README to kRunEndings and to the statuses here).
#pragma once

#include <csignal>
#include <span>
#include <string_view>

namespace host {

// The program's own end, the end of the show, the window closed or quit.
inline constexpr int kSuccessStatus = 0;
// Standard output could not be written, the display was lost, or a part's process died twice.
inline constexpr int kFailureStatus = 1;
inline constexpr int kOutputFailedStatus = kFailureStatus;
inline constexpr int kDisplayLostStatus = kFailureStatus;
inline constexpr int kPartDiedTwiceStatus = kFailureStatus;
// Bad options, an output that cannot be opened, no window: before anything runs.
inline constexpr int kUsageStatus = 2;
// A capture failed during the run.
inline constexpr int kCaptureFailedStatus = 3;
// A data file was missing or damaged and the run played on without it, when nothing worse
// happened: a stop, a lost standard output or a failed capture takes its place.
inline constexpr int kBadDataStatus = 4;
// A run ended by a signal ends as shells report it: 128 + the signal's number.
constexpr int StatusOfSignal(int signal) { return 128 + signal; }
inline constexpr int kHangUpStatus = StatusOfSignal(SIGHUP);
inline constexpr int kInterruptedStatus = StatusOfSignal(SIGINT);  // Ctrl-C
inline constexpr int kQuitStatus = StatusOfSignal(SIGQUIT);
// The reader of an output went away: quietly, as if ended by SIGPIPE, as a filter does.
inline constexpr int kClosedReaderStatus = StatusOfSignal(SIGPIPE);
inline constexpr int kTerminatedStatus = StatusOfSignal(SIGTERM);

// One status and when a run ends with it, as --help and the manual pages say it: a
// program's alone, and the player's where it says more (its parts' processes).
struct ExitStatus {
  int status;
  std::string_view when;
  std::string_view player_when = {};

  std::string_view WhenFor(bool player) const { return player && !player_when.empty() ? player_when : when; }
};

inline constexpr ExitStatus kExitStatuses[] = {
    {kSuccessStatus, "the program's own end (its status, 0), the end of the show, or the window closed or quit"},
    {kFailureStatus, "standard output could not be written, or the display was lost",
     "standard output could not be written, the display was lost, or a part's process died twice"},
    {kUsageStatus, "bad options, an output that cannot be opened, or no window: before anything runs"},
    {kCaptureFailedStatus, "a capture failed during the run (the message names the file and the reason)"},
    {kBadDataStatus, "a data file was missing or damaged (the part played on without it; the message names it)"},
    {kHangUpStatus, "SIGHUP"},
    {kInterruptedStatus, "Ctrl-C (SIGINT)"},
    {kQuitStatus, "SIGQUIT"},
    {kClosedReaderStatus, "the reader of an output went away (SIGPIPE), quietly, as a filter ends"},
    {kTerminatedStatus, "SIGTERM"},
};

// Every status a run can end with, in order.
constexpr std::span<const ExitStatus> ExitStatuses() { return kExitStatuses; }

// One row of the README's table "How a run ends": the ending, and what its status column
// says (the statuses it names, and what comes with them).
struct RunEnding {
  std::string_view ending;
  std::string_view status;
};

inline constexpr RunEnding kRunEndings[] = {
    {"the program's own end", "its status (0)"},
    {"closing the window", "0"},
    {"the display lost (the X server ends, the window is killed)", "1, with a message"},
    {"a part's process that died unasked dies again (the player)", "1, naming it and how it died"},
    {"a data file missing or damaged (the run plays on without it)",
     "4, with one message a file after the run (any other failure's status comes first)"},
    {"standard output cannot be written (closed, disk full)", "1, with a message"},
    {"bad options, an output that cannot be opened, no window", "2, before anything runs"},
    {"a capture fails during the run (disk full, `ulimit -f`, I/O error)",
     "3, with one message naming the file and the reason"},
    {"the reader of an output goes away (`--frame-log - \\| head`)", "141, quietly, as a filter does"},
    {"Ctrl-C (SIGINT)", "130"},
    {"SIGHUP, SIGQUIT, SIGTERM", "129, 131, 143 (128 + the signal's number)"},
};

}  // namespace host
