// The real clock and the machine's pacing on it, on a fake time source: exact for a year,
// paced by sleeps that never miss a retrace, and a pause of the process taken out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/xlib.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kYearNs = 365LL * 24 * 3600 * 1'000'000'000;

// Exact ticks in `ns`, in 128 bits.
pc::Ticks ExactTicks(std::int64_t ns) {
  return static_cast<pc::Ticks>(static_cast<__int128>(ns) * pc::kTicksPerSecond / 1'000'000'000);
}

struct FakeTime {
  std::int64_t now_ns = 0;
  std::int64_t late_ns = 0;             // every sleep wakes this much late
  std::function<void()> during_sleep;  // e.g. a pause of the process
  int sleeps = 0;
  int reads = 0;
};

class FakeSource final : public pc::TimeSource {
 public:
  explicit FakeSource(FakeTime& time) : time_(time) {}
  std::int64_t MonotonicNs() override {
    ++time_.reads;
    return time_.now_ns;
  }
  void SleepNs(std::int64_t ns) override {
    EXPECT_GT(ns, 0) << "a sleep of nothing is a spin";
    ++time_.sleeps;
    time_.now_ns += ns + time_.late_ns;
    if (time_.during_sleep) time_.during_sleep();
  }
  std::int64_t WallSeconds() override { return 1'700'000'000; }

 private:
  FakeTime& time_;
};

TEST(RealClockTicks, AreExactForCenturies) {
  const std::int64_t samples[] = {0, 1, 39'999, 40'000, 366'400'000'000, 366'500'000'123, kYearNs,
                                  kYearNs + 987'654'321, 100 * kYearNs + 7, 290 * kYearNs + 39'999};
  for (const std::int64_t ns : samples) {
    EXPECT_EQ(pc::TicksFromNanoseconds(ns), ExactTicks(ns)) << ns;
  }
  for (const pc::Ticks t : {pc::Ticks{1}, pc::Ticks{1006}, pc::Ticks{1007}, pc::kTicksPerSecond,
                            ExactTicks(kYearNs), ExactTicks(200 * kYearNs) + 3}) {
    const std::int64_t ns = pc::NanosecondsFromTicks(t);
    EXPECT_EQ(pc::TicksFromNanoseconds(ns), t) << t;  // t ticks have passed at ns ...
    EXPECT_EQ(pc::TicksFromNanoseconds(ns - 1), t - 1) << t;  // ... and not a nanosecond before
  }
}

TEST(RealClock, StartedAYearIntoItsSourceFollowsItExactlyPastSixMinutes) {
  FakeTime time;
  time.now_ns = kYearNs + 123;
  pc::RealClock clock(std::make_unique<FakeSource>(time));
  EXPECT_EQ(clock.Now(), 0);
  pc::Ticks previous = 0;
  // 400 s in readings 200 ms and a little apart, past the 366 s where ns x 25 175 000
  // leaves 64 bits.
  for (std::int64_t elapsed = 0; elapsed < 400'000 * kMs;) {
    elapsed += 200 * kMs + 17;
    time.now_ns = kYearNs + 123 + elapsed;
    const pc::Ticks t = clock.Now();
    ASSERT_EQ(t, ExactTicks(elapsed)) << elapsed;
    ASSERT_GE(t, previous);
    previous = t;
  }
  EXPECT_EQ(clock.WallSeconds(previous), 1'700'000'000);
}

TEST(RealClock, APauseBetweenReadingsIsTakenOutOfEmulatedTime) {
  FakeTime time;
  pc::RealClock clock(std::make_unique<FakeSource>(time));
  time.now_ns = 100 * kMs;
  EXPECT_EQ(clock.Now(), ExactTicks(100 * kMs));
  time.now_ns += 3600'000 * kMs;  // an hour stopped (SIGSTOP, a laptop asleep)
  EXPECT_EQ(clock.Now(), ExactTicks(100 * kMs)) << "continues from the moment of the pause";
  time.now_ns += 50 * kMs;
  EXPECT_EQ(clock.Now(), ExactTicks(150 * kMs)) << "and goes on with real time";
  time.now_ns += pc::RealClock::kPauseNs;
  EXPECT_EQ(clock.Now(), ExactTicks(150 * kMs + pc::RealClock::kPauseNs)) << "a gap at the limit is real time";
}

struct Shown {
  std::int64_t retrace;
  bool behind;
};

class Recorder : public pc::FrameSink {
 public:
  void OnFrame(const pc::Frame& f) override { frames.push_back({f.retrace, f.behind}); }
  std::vector<Shown> frames;
};

// A machine on the real clock of a fake time source, in Mode X.
class RealPc {
 public:
  explicit RealPc(FakeTime& time) : machine(std::make_unique<pc::RealClock>(std::make_unique<FakeSource>(time))),
                                    scope(machine) {
    machine.AddSink(&recorder);
    x_set_mode(X_MODE_320x240, 320);
    x_set_doublebuffer(240);
  }
  pc::Machine machine;
  pc::MachineScope scope;
  Recorder recorder;
};

struct PacingCase {
  const char* name;
  std::int64_t late_ns;
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, FlipsShowOneFramePerRetraceAndSleepBetween) {
  FakeTime time;
  time.late_ns = GetParam().late_ns;
  RealPc pc(time);
  constexpr int kFlips = 120;
  for (int i = 0; i < kFlips; ++i) {
    x_page_flip(0, 0);
    // The flip returns in the retrace it waited for, however late the sleeps wake.
    const pc::Ticks now = pc.machine.AdvanceToPresent();
    ASSERT_TRUE(pc::InVerticalRetrace(now) || time.late_ns > 0) << i;
    ASSERT_LT(now % pc::kTicksPerFrame, pc::kRetraceTicks + pc::TicksFromNanoseconds(time.late_ns)) << i;
  }
  const auto& frames = pc.recorder.frames;
  ASSERT_GE(frames.size(), static_cast<std::size_t>(kFlips - 1));
  for (std::size_t i = 1; i < frames.size(); ++i) ASSERT_EQ(frames[i].retrace, frames[i - 1].retrace + 1) << i;
  // Waiting is sleeping: a few sleeps and readings a frame, never a spin.
  EXPECT_LE(time.sleeps, 5 * kFlips);
  EXPECT_LE(time.reads, 25 * kFlips);
}

TEST_P(Pacing, DelayEndsOnTimeAndSleepsInSlices) {
  FakeTime time;
  time.late_ns = GetParam().late_ns;
  RealPc pc(time);
  const pc::Ticks start = pc.machine.AdvanceToPresent();
  dos::delay(1000);
  const pc::Ticks end = pc.machine.AdvanceToPresent();
  EXPECT_GE(end - start, 1000 * pc::kTicksPerMs);
  EXPECT_LE(end - start, 1000 * pc::kTicksPerMs + pc::TicksFromNanoseconds(10 * kMs + time.late_ns) + 1);
  EXPECT_LE(time.sleeps, 250);  // 10 ms slices, and a wake for each frame event
  EXPECT_GE(pc.recorder.frames.size(), 59u);  // the display went on meanwhile
}

INSTANTIATE_TEST_SUITE_P(Sleeps, Pacing,
                         ::testing::Values(PacingCase{"OnTime", 0}, PacingCase{"ALittleLate", 50'000},
                                           PacingCase{"AFrameLate", 17 * kMs}),
                         [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

TEST(RealClockPacing, RepeatedStatusReadsWaitForTheNextEdgeOnly) {
  FakeTime time;
  RealPc pc(time);
  time.now_ns = 5 * kMs;  // in the active display: bit 3 is 0
  EXPECT_EQ(dos::inp(0x3DA) & 8, 0);
  const int sleeps = time.sleeps;
  EXPECT_EQ(dos::inp(0x3DA) & 8, 8) << "no edge since the last read: wait for the retrace";
  EXPECT_GT(time.sleeps, sleeps);
  EXPECT_EQ(pc.machine.AdvanceToPresent() / pc::kTicksPerFrame, 1);
  // An edge passed between two reads (the program computed for a frame): answered at once.
  time.now_ns += 20 * kMs;
  const int before = time.sleeps;
  dos::inp(0x3DA);
  EXPECT_EQ(time.sleeps, before);
}

TEST(RealClockPacing, APausedProcessGoesOnWhereItWas) {
  struct PauseCase {
    const char* name;
    bool during_sleep;  // else between two readings, as while the program computes
  };
  for (const PauseCase c : {PauseCase{"during a sleep", true}, PauseCase{"while computing", false}}) {
    FakeTime time;
    RealPc pc(time);
    for (int i = 0; i < 30; ++i) x_page_flip(0, 0);
    const pc::Ticks before = pc.machine.AdvanceToPresent();
    const std::size_t shown = pc.recorder.frames.size();
    constexpr std::int64_t kPause = 600'000 * kMs;  // ten minutes stopped
    if (c.during_sleep) {
      time.during_sleep = [&] {
        time.now_ns += kPause;
        time.during_sleep = nullptr;
      };
    } else {
      time.now_ns += kPause;
    }
    x_page_flip(0, 0);
    const pc::Ticks after = pc.machine.AdvanceToPresent();
    EXPECT_LE(after - before, 2 * pc::kTicksPerFrame) << c.name << ": no leap over the pause";
    EXPECT_LE(pc.recorder.frames.size(), shown + 2) << c.name << ": no burst of frames to catch up";
    for (int i = 0; i < 60; ++i) x_page_flip(0, 0);
    EXPECT_GE(pc.recorder.frames.size(), shown + 60) << c.name << ": the show goes on";
    for (std::size_t i = 1; i < pc.recorder.frames.size(); ++i)
      ASSERT_EQ(pc.recorder.frames[i].retrace, pc.recorder.frames[i - 1].retrace + 1) << c.name << " " << i;
  }
}

TEST(RealClockPacing, AWakeLateByLessThanAPauseIsRealTime) {
  FakeTime time;
  RealPc pc(time);
  x_page_flip(0, 0);
  const pc::Ticks before = pc.machine.AdvanceToPresent();
  time.during_sleep = [&] {
    time.now_ns += 200 * kMs;  // the system was busy: the show falls behind and catches up
    time.during_sleep = nullptr;
  };
  x_page_flip(0, 0);
  EXPECT_GE(pc.machine.AdvanceToPresent() - before, pc::TicksFromNanoseconds(200 * kMs));
  EXPECT_TRUE(pc.recorder.frames[pc.recorder.frames.size() - 2].behind);
}

}  // namespace
