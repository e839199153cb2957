// How much of the machine a recording takes: the encoder's threads, fitted to the cores it
// may use and the picture's size, and what that costs in memory, so that a player can
// tell how many recordings fit at once.
#pragma once

#include <cstdint>

#include "host/video/module_api.h"

namespace host {

// The cores this process may run on (its CPU affinity), at least 1.
int AvailableCores();
// The memory the system could give without swapping (MemAvailable), in bytes; 0 unknown.
std::int64_t AvailableMemory();

struct EncoderBudget {
  int threads = 1;
};

// The encoder's threads for a recording that may use `cores` cores.
EncoderBudget BudgetEncoder(int scale, video::Quality quality, int cores);

// The peak memory of one recording process with that budget, in bytes (measured on the
// show's parts, with a margin).
std::int64_t RecordingMemory(int scale, video::Quality quality, const EncoderBudget& budget);

// How many recordings at once (at most `most_processes`), with how many threads each, fit
// `cores` cores and `memory` bytes.
struct RecordingShare {
  int processes = 1;
  int threads = 1;
};
RecordingShare ShareMachine(int scale, video::Quality quality, int cores, int most_processes, std::int64_t memory);

}  // namespace host
