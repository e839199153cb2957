// The signals that ask a run to stop: SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT. Their
// handlers only note the signal; the machine's event source turns it into a ProgramExit
// with status 128 + the signal's number at the program's next look at the clock, and every
// capture is finished on the way out. The handlers do not restart system calls, so a write
// or an open blocked on a FIFO returns at once. SIGPIPE and SIGXFSZ are ignored while a run
// is under way: a closed reader or a file over its size limit is an error of that output.
#pragma once

#include "host/base/exit_status.h"
#include "pc/machine.h"

#include <csignal>

namespace host {

class StopSignals {
 public:
  StopSignals();  // installs the handlers
  ~StopSignals();  // puts back what was there
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

// The first stop signal that arrived in this run, or 0.
int StopSignal();
// 128 + StopSignal().
int StopStatus();

// Forwards events to `inner` (may be null) and ends the program once a stop was asked for.
class StopWatch final : public pc::EventSource {
 public:
  explicit StopWatch(pc::EventSource* inner) : inner_(inner) {}
  void Pump(pc::Machine& machine) override;

 private:
  pc::EventSource* inner_;
};

}  // namespace host
