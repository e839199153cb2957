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

// Past this, another frame thread holds more pictures than it adds speed.
constexpr int kMostFrameThreads = 12;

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
  // x264's frame threads each encode a frame of their own, a few rows of 16-pixel blocks
  // behind the one before (its reference): a picture needs rows enough for them.
  const int block_rows = 240 * scale / 16;
  budget.threads = std::clamp(block_rows / 4, 1, std::min(cores, kMostFrameThreads));
  return budget;
}

std::int64_t RecordingMemory(int scale, video::Quality quality, const EncoderBudget& budget) {
  const std::int64_t picture = PictureBytes(scale, quality);
  if (quality == video::Quality::kLossless) {
    constexpr std::int64_t kProcess = 80 << 20;  // the emulated PC, FFmpeg's libraries, the queue
    return kProcess + picture * (2 + budget.threads);
  }
  // Measured as PSS (each shared library page counted once over the processes) on facets
  // at scales 4 and 9, threads 1 to 6: about 36 MB for the process and its share of the
  // libraries, x264's look-ahead and reference frames some 47 pictures' worth, and each
  // frame thread past the first its own 5 pictures (the frame it encodes, its
  // reconstruction and their scratch).
  constexpr std::int64_t kProcess = 36 << 20;
  return kProcess + picture * (47 + 5 * (budget.threads - 1));
}

namespace {

// The cores one recording keeps busy with `threads` frame threads: each waits a little
// for the rows of the frame before, and past five few more are kept busy (measured at
// scale 9: 4.4 cores with 5 threads, 4.4 to 5.4 with 6 to 8).
double CoresKeptBusy(int threads) { return std::min(1 + 0.85 * (threads - 1), 5.0); }

}  // namespace

RecordingShare ShareMachine(int scale, video::Quality quality, int cores, int most_processes, std::int64_t memory) {
  // The processes and threads that keep the most cores busy within the memory; of those
  // that keep as many, the most processes (they share the work better than threads do).
  cores = std::max(1, cores);
  most_processes = std::max(1, most_processes);
  RecordingShare best;
  double best_busy = 0;
  for (int processes = 1; processes <= most_processes; ++processes) {
    for (int threads = 1;; ++threads) {
      const EncoderBudget budget = BudgetEncoder(scale, quality, threads);
      if (budget.threads != threads) break;
      // One process of one thread runs whatever the memory says.
      if (processes * RecordingMemory(scale, quality, budget) > memory && (processes > 1 || threads > 1)) break;
      const double busy = std::min<double>(cores, processes * CoresKeptBusy(threads));
      if (busy > best_busy + 0.05 || (busy > best_busy - 0.05 && processes > best.processes && threads <= best.threads)) {
        best = {processes, threads};
        best_busy = std::max(best_busy, busy);
      }
      if (processes * CoresKeptBusy(threads) >= cores) break;
    }
  }
  return best;
}

}  // namespace host
