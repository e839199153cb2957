// Running the headless show as a user does, and reading what it leaves: the player in a
// process group of its own with its temporary folder chosen, the captures' frames, and
// what stays on disk.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace show_test {

struct PlayerRun {
  std::filesystem::path exe;     // the player (or a program)
  std::vector<std::string> args;
  std::filesystem::path workdir;  // its current folder
  std::filesystem::path tmpdir;   // TMPDIR
  std::filesystem::path err;      // its standard error
  long file_size_limit = 0;       // RLIMIT_FSIZE, 0: none
};

// Starts the run in a process group of its own (its id is the group's).
pid_t StartPlayer(const PlayerRun& run);

// Its exit status (128 + the signal that killed it); nothing if it has not ended in time.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout);

// Ends a run that outlived its test, and its processes, by its group.
void KillGroup(pid_t pid);

// The frame log's lines after its header; a line cut short fails the test.
long LogLines(const std::filesystem::path& log);

// The frames the video decodes to, -1 when it does not decode cleanly.
long DecodedFrames(const std::filesystem::path& video);

// Every frame's time in the video, in seconds, in presentation order.
std::vector<double> VideoTimes(const std::filesystem::path& video);

// Failures where a frame of the video is not at the log's show time (counted from the
// log's first frame, to the container's tick: 1 ms in Matroska, exact in MP4), or the
// counts differ; empty when the video keeps the log's clock.
std::string ClockFaults(const std::filesystem::path& video, const std::filesystem::path& log);

// Work folders and temporary files anywhere beneath `dir`.
std::vector<std::filesystem::path> LeftBehind(const std::filesystem::path& dir);

// Processes whose command line names `path` (the show's parts write beneath it).
std::vector<pid_t> ProcessesNaming(const std::string& path);

}  // namespace show_test
