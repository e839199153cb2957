// The emulated PC: one VGA, one clock, one keyboard buffer. The kit (xlib.h) and the
// runtime (dos.h) reach the machine the running program is bound to; the host builds
// the machine, binds it, and receives every composed frame through its sinks.
#pragma once

#include <cassert>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "pc/clock.h"
#include "pc/frame.h"
#include "pc/kit_state.h"
#include "pc/timing.h"
#include "pc/vga.h"

namespace pc {

// The host's side of waiting: delivers input while the program runs. Pump may throw
// ProgramExit (window closed, Ctrl-C).
class EventSource {
 public:
  virtual ~EventSource() = default;
  virtual void Pump(class Machine& machine) = 0;
};

// Thrown by dos::exit and by the host to end the program; caught by the host's run loop.
struct ProgramExit {
  int status;
};

struct ScriptedKey {
  Ticks at;
  std::uint8_t character;
};

class Machine {
 public:
  explicit Machine(std::unique_ptr<Clock> clock);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Vga& vga() { return vga_; }
  // The drawing kit's registers and the runtime's random generator: hardware state too.
  xlib::KitState& kit() { return kit_; }
  std::uint32_t& random_seed() { return random_seed_; }
  Clock& clock() { return *clock_; }

  void AddSink(FrameSink* sink) { sinks_.push_back(sink); }
  void SetEventSource(EventSource* source) { events_ = source; }
  void ScheduleKey(ScriptedKey key);

  // Brings the machine up to the clock's present: composes every frame and delivers every
  // key that is due by then, and lets the host deliver its input (which may throw
  // ProgramExit). Returns the present emulated time.
  Ticks AdvanceToPresent();
  // Lets time pass until `t` (virtual clock: at once; real clock: sleeping).
  void WaitUntil(Ticks t);

  // Input Status #1 with the polling rule: a read made at the same instant as the read
  // before it (no retrace edge in between on the real clock) first waits for the next edge.
  std::uint8_t ReadInputStatus();

  // Keyboard buffer.
  void PressKey(std::uint8_t character) { keys_.push_back(character); }
  bool KeyWaiting();
  std::uint8_t ReadKey();  // waits for a key

  // Video mode changes made by the kit take effect at once.
  void EnterModeX();
  void EnterTextMode();

  std::int64_t frames_displayed() const { return frames_displayed_; }

 private:
  void ProcessUntil(Ticks t);
  void Compose(std::int64_t retrace, Ticks now);

  Vga vga_;
  xlib::KitState kit_;
  std::uint32_t random_seed_ = 1;
  std::unique_ptr<Clock> clock_;
  std::vector<FrameSink*> sinks_;
  EventSource* events_ = nullptr;
  std::deque<ScriptedKey> scripted_keys_;
  std::deque<std::uint8_t> keys_;
  Ticks processed_until_ = 0;
  std::int64_t next_retrace_ = 1;  // retrace whose latch or composition comes next
  bool latched_next_ = false;      // next_retrace_'s latch done, composition pending
  Ticks last_status_read_ = -1;
  std::int64_t frames_displayed_ = 0;
  bool previous_frame_shown_ = false;  // a frame was composed since the last mode change
  std::uint16_t previous_start_ = 0;   // its start address
  std::vector<std::uint8_t> frame_pixels_;  // the window, when it wraps past the end of video memory
  Palette frame_dac_{};
  Palette expanded_dac_{};  // the DAC that frame_rgb_ was expanded from
  RgbPalette frame_rgb_ = ExpandDac(expanded_dac_);
};

namespace detail {
extern Machine* g_current_machine;  // set by MachineScope
}  // namespace detail

// The machine the kit and the runtime act on (inline: the kit asks for it on every call).
inline Machine& CurrentMachine() {
  assert(detail::g_current_machine && "no emulated PC is bound");
  return *detail::g_current_machine;
}
inline bool HasCurrentMachine() { return detail::g_current_machine != nullptr; }

// Binds a machine for the lifetime of the scope.
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
