#include "host/capture/recording_budget.h"

#include <sched.h>

#include <algorithm>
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
  constexpr std::int64_t kProcess = 80 << 20;  // the emulated PC, FFmpeg's libraries, the queue
  const std::int64_t picture = PictureBytes(scale, quality);
  if (quality == video::Quality::kLossless) return kProcess + picture * (2 + budget.threads);
  // Measured on facets at scales 4 and 9 (135 and 388 MB with one thread, the look-ahead
  // of 5 or 10 frames alike): x264 holds about 34 pictures' worth, and each slice thread
  // past the first about 1.5 more.
  return kProcess + picture * (340 + 15 * (budget.threads - 1)) / 10;
}

RecordingShare ShareMachine(int scale, video::Quality quality, int cores, int most_processes, std::int64_t memory) {
  // The most recording for the cores and the memory: a process a core where they fit, and
  // slice threads (worth less than a process of their own) for cores left over.
  RecordingShare best;
  double best_work = 0;
  cores = std::max(1, cores);
  for (int processes = 1; processes <= std::max(1, most_processes); ++processes) {
    for (int threads = 1; threads == 1 || processes * threads <= cores; ++threads) {
      EncoderBudget budget = BudgetEncoder(scale, quality, threads);
      if (budget.threads != threads) break;
      if (processes * RecordingMemory(scale, quality, budget) > memory && processes > 1) break;
      const double work = processes * (1 + 0.6 * (threads - 1));
      if (work > best_work) {
        best_work = work;
        best = {processes, threads};
      }
    }
  }
  return best;
}

}  // namespace host
