#include "pc/machine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "pc/ports.h"

namespace pc {

Machine* detail::g_current_machine = nullptr;

namespace {
Machine*& g_current = detail::g_current_machine;
// Real clock: how long a wait for a key sleeps before it looks again.
constexpr Ticks kKeyPollTicks = kTicksPerMs;
}  // namespace

Machine::Machine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), frame_pixels_(kScreenPixels) {}

Machine::~Machine() {
  if (g_current == this) g_current = nullptr;
}

void Machine::ScheduleKey(ScriptedKey key) {
  auto it = std::upper_bound(scripted_keys_.begin(), scripted_keys_.end(), key,
                             [](const ScriptedKey& a, const ScriptedKey& b) { return a.at < b.at; });
  scripted_keys_.insert(it, key);
}

Ticks Machine::AdvanceToPresent() {
  const Ticks t = clock_->Now();
  ProcessUntil(t);
  if (events_) events_->Pump(*this);
  return t;
}

void Machine::WaitUntil(Ticks t) {
  for (;;) {
    const Ticks now = AdvanceToPresent();
    if (now >= t) return;
    // Wake for the next frame event too, so that a window shows frames during long waits.
    const Ticks next_event =
        latched_next_ ? CompositionTime(next_retrace_) : RetraceStart(next_retrace_);
    clock_->SleepToward(clock_->is_virtual() ? t : std::min(t, next_event));
  }
}

std::uint8_t Machine::ReadInputStatus() {
  Ticks t = AdvanceToPresent();
  const bool repeated = clock_->is_virtual()
                            ? t == last_status_read_
                            : last_status_read_ >= 0 && NextRetraceEdge(last_status_read_) > t;
  if (repeated) {
    // A polling loop: let time run to the next change of bit 3 and answer as of that edge,
    // so that no retrace is missed however late a real sleep wakes.
    const Ticks edge = NextRetraceEdge(t);
    WaitUntil(edge);
    t = edge;
  }
  last_status_read_ = t;
  return InVerticalRetrace(t) ? port::kRetraceBit : 0;
}

bool Machine::KeyWaiting() {
  AdvanceToPresent();
  return !keys_.empty();
}

std::uint8_t Machine::ReadKey() {
  while (!KeyWaiting()) {
    if (clock_->is_virtual()) {
      if (scripted_keys_.empty()) {
        std::fputs("getch: no key will ever be pressed in this run\n", stderr);
        throw ProgramExit{1};
      }
      WaitUntil(scripted_keys_.front().at);
    } else {
      WaitUntil(clock_->Now() + kKeyPollTicks);
    }
  }
  const std::uint8_t c = keys_.front();
  keys_.pop_front();
  return c;
}

void Machine::EnterModeX() {
  AdvanceToPresent();
  previous_frame_shown_ = false;
  vga_.SetMode(Vga::Mode::kModeX);
}

void Machine::EnterTextMode() {
  AdvanceToPresent();
  const bool was_showing = vga_.mode() == Vga::Mode::kModeX;
  vga_.SetMode(Vga::Mode::kText);
  previous_frame_shown_ = false;
  if (was_showing)
    for (FrameSink* sink : sinks_) sink->OnDisplayOff();
}

void Machine::ProcessUntil(Ticks t) {
  if (t < processed_until_) return;
  for (;;) {
    const Ticks next_event =
        latched_next_ ? CompositionTime(next_retrace_) : RetraceStart(next_retrace_);
    if (next_event > t) break;
    if (!latched_next_) {
      vga_.LatchStartAddress();
      latched_next_ = true;
    } else {
      if (vga_.mode() == Vga::Mode::kModeX) Compose(next_retrace_, t);
      latched_next_ = false;
      ++next_retrace_;
    }
  }
  while (!scripted_keys_.empty() && scripted_keys_.front().at <= t) {
    keys_.push_back(scripted_keys_.front().character);
    scripted_keys_.pop_front();
  }
  processed_until_ = t;
}

void Machine::Compose(std::int64_t retrace, Ticks now) {
  const std::uint16_t start = vga_.latched_start();
  // Nothing can have changed since the previous frame when the window was not written, the
  // start address is the same and so is the DAC: the sinks may reuse what they made of it.
  const bool same = previous_frame_shown_ && start == previous_start_ && !vga_.WindowWritten(start) &&
                    vga_.dac() == frame_dac_;
  vga_.ForgetWrites();
  previous_frame_shown_ = true;
  previous_start_ = start;
  // The window lies in video memory as a linear frame buffer: the sinks read it in place,
  // unless it wraps past the end of video memory.
  const std::uint8_t* pixels = vga_.WindowInPlace(start);
  if (!pixels) {
    if (!same) vga_.ReadWindow(start, frame_pixels_.data());
    pixels = frame_pixels_.data();
  }
  if (!same) frame_dac_ = vga_.dac();
  if (frame_dac_ != expanded_dac_) {
    expanded_dac_ = frame_dac_;
    frame_rgb_ = ExpandDac(expanded_dac_);
  }
  Frame frame{frames_displayed_++, retrace, start, std::span<const std::uint8_t, kScreenPixels>(pixels, kScreenPixels),
              std::span<const std::uint8_t, kPaletteBytes>(frame_dac_.data(), kPaletteBytes), &frame_rgb_,
              now >= CompositionTime(retrace + 1)};
  frame.same_as_previous = same;
  for (FrameSink* sink : sinks_) sink->OnFrame(frame);
}

RgbPalette ExpandDac(std::span<const std::uint8_t, kPaletteBytes> dac) {
  RgbPalette rgb;
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = {ExpandDacComponent(dac[3 * i]), ExpandDacComponent(dac[3 * i + 1]), ExpandDacComponent(dac[3 * i + 2])};
  return rgb;
}


MachineScope::MachineScope(Machine& machine) : previous_(g_current) { g_current = &machine; }
MachineScope::~MachineScope() { g_current = previous_; }

}  // namespace pc

