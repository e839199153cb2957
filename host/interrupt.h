// Ctrl-C ends the program cleanly: the signal only sets a flag, which the machine's event
// source turns into a ProgramExit at the next clock observation.
#pragma once

#include <csignal>

#include "pc/machine.h"

namespace host {

inline constexpr int kInterruptedStatus = 130;

// Installs the SIGINT handler for its lifetime and forwards events to `inner` (may be null).
class InterruptWatch final : public pc::EventSource {
 public:
  explicit InterruptWatch(pc::EventSource* inner);
  ~InterruptWatch() override;
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  void Pump(pc::Machine& machine) override;

 private:
  pc::EventSource* inner_;
  struct sigaction* previous_;
};

}  // namespace host
