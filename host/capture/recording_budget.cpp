#include "host/capture/recording_budget.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host {

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

std::int64_t AvailableMemory() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
  std::fclose(f);
  return static_cast<std::int64_t>(kb) * 1024;
}

namespace {

// Bytes of one recorded picture (4:2:0 or 4 bytes a pixel for lossless).
std::int64_t PictureBytes(int scale, video::Quality quality) {
  const std::int64_t pixels = std::int64_t{320} * 240 * scale * scale;
  return quality == video::Quality::kLossless ? pixels * 4 : pixels * 3 / 2;
}

}  // namespace

EncoderBudget BudgetEncoder(int scale, video::Quality quality, int cores) {
  EncoderBudget budget;
  cores = std::max(1, cores);
  if (quality == video::Quality::kLossless) {
    // FFV1 splits each frame into slices, one thread each, holding no extra pictures.
    budget.threads = std::min(cores, 12);
    return budget;
  }
  // x264's threads share a frame in slices of rows of 16-pixel blocks; past eight they
  // gain little.
  budget.threads = std::min({cores, 8, std::max(1, 15 * scale / 2 / 4)});
  return budget;
}

std::int64_t RecordingMemory(int scale, video::Quality quality, const EncoderBudget& budget) {
  const std::int64_t picture = PictureBytes(scale, quality);
  if (quality == video::Quality::kLossless) {
    constexpr std::int64_t kProcess = 80 << 20;  // the emulated PC, FFmpeg's libraries, the queue
    return kProcess + picture * (2 + budget.threads);
  }
  // Measured on the show's parts at scales 1 to 9: about 50 MB for the process and
  // FFmpeg's libraries, x264's look-ahead and reference frames some 45 pictures' worth,
  // and each slice thread past the first its own scratch of 2 to 3 MB.
  constexpr std::int64_t kProcess = 52 << 20, kSliceThread = 5 << 19;
  return kProcess + kSliceThread * (budget.threads - 1) + picture * 45;
}

namespace {

// The cores one recording keeps busy with `threads` slice threads: measured at scale 9,
// where a frame has rows enough for each (2.3 with 3 threads, 3.1 with 6, 3.4 with 8);
// the rest of each frame's work is done by one thread.
double CoresKeptBusy(int threads) { return 1 + 2.6 * (1 - std::pow(0.72, threads - 1)); }

}  // namespace

RecordingShare ShareMachine(int scale, video::Quality quality, int cores, int most_processes, std::int64_t memory) {
  // A process a core where the memory holds them: processes share the work better than
  // threads do. Where it holds fewer, each takes slice threads, as many as it takes to
  // keep the cores busy between them, or as many as the memory and the picture allow.
  cores = std::max(1, cores);
  const std::int64_t one = RecordingMemory(scale, quality, BudgetEncoder(scale, quality, 1));
  const std::int64_t fit = one > 0 ? memory / one : most_processes;
  RecordingShare share;
  share.processes = static_cast<int>(std::clamp<std::int64_t>(fit, 1, std::max(1, most_processes)));
  if (share.processes >= cores) return share;
  for (int threads = 2;; ++threads) {
    const EncoderBudget budget = BudgetEncoder(scale, quality, threads);
    if (budget.threads != threads) break;
    if (share.processes * RecordingMemory(scale, quality, budget) > memory && share.processes > 1) break;
    share.threads = threads;
    if (share.processes * CoresKeptBusy(threads) >= cores) break;
  }
  return share;
}

}  // namespace host
