/*
 * Turns Ctrl-C into an ordinary end of the run. The handler only sets a flag, since throwing from
 * it would be undefined; the next Pump throws ProgramExit with status 130, and the destructor
 * restores the previous SIGINT action.
 */
#include "host/interrupt.h"

#include <csignal>

namespace host {

namespace {
// A signal handler can only reach global state.
volatile std::sig_atomic_t g_interrupted = 0;
struct sigaction g_previous;
void OnInterrupt(int) { g_interrupted = 1; }
}  // namespace

InterruptWatch::InterruptWatch(pc::EventSource* inner) : inner_(inner), previous_(&g_previous) {
  g_interrupted = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, previous_);
}

InterruptWatch::~InterruptWatch() { sigaction(SIGINT, previous_, nullptr); }

void InterruptWatch::Pump(pc::Machine& machine) {
  if (g_interrupted) throw pc::ProgramExit{kInterruptedStatus};
  if (inner_) inner_->Pump(machine);
}

}  // namespace host
