// Headless speed: page flips on the virtual clock with a full page drawn and composed
// every frame, with and without the frame log.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "host/frame_log_sink.h"
#include "pc/machine.h"
#include "pc/xlib.h"

namespace {

void RunFrames(benchmark::State& state, pc::FrameSink* sink) {
  pc::Machine machine(std::make_unique<pc::VirtualClock>());
  if (sink) machine.AddSink(sink);
  pc::MachineScope scope(machine);
  x_set_mode(1, 320);
  x_set_doublebuffer(240);
  int colour = 0;
  for (auto _ : state) {
    x_rect_fill(0, 0, 320, 240, HiddenPageOffs, ++colour);
    x_page_flip(0, 0);
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(machine.frames_displayed()), benchmark::Counter::kIsRate);
}

void BM_FullPageFlips(benchmark::State& state) { RunFrames(state, nullptr); }

void BM_FullPageFlipsWithFrameLog(benchmark::State& state) {
  host::FrameLogSink log("/dev/null");
  RunFrames(state, &log);
}

}  // namespace

BENCHMARK(BM_FullPageFlips)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullPageFlipsWithFrameLog)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
