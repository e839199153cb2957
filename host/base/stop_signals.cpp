/*
 * Keeps the first stop signal in a global flag that StopWatch polls, and swaps signal dispositions
 * in and out with the lifetime of a StopSignals object. The flag and the saved dispositions are
 * shared by the whole process, so two such objects must not overlap.
 */
#include "host/base/stop_signals.h"

#include <csignal>
#include <iterator>

namespace host {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// A signal handler can only reach global state.
volatile std::sig_atomic_t g_stop_signal = 0;
struct sigaction g_previous[std::size(kStopSignals) + std::size(kIgnoredSignals)];

void OnStopSignal(int signal) {
  // Later signals do not replace the first: SIGINT followed by SIGTERM still ends with 128 + 2 =
  // 130.
  if (g_stop_signal == 0) g_stop_signal = signal;
}

}  // namespace

StopSignals::StopSignals() {
  g_stop_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked write returns with EINTR
  std::size_t i = 0;
  for (const int s : kStopSignals) sigaction(s, &action, &g_previous[i++]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int s : kIgnoredSignals) sigaction(s, &ignore, &g_previous[i++]);
}

StopSignals::~StopSignals() {
  std::size_t i = 0;
  // Same order as the constructor, since g_previous is matched to its signals by position alone.
  for (const int s : kStopSignals) sigaction(s, &g_previous[i++], nullptr);
  for (const int s : kIgnoredSignals) sigaction(s, &g_previous[i++], nullptr);
}

int StopSignal() { return g_stop_signal; }
int StopStatus() { return StatusOfSignal(g_stop_signal); }

void StopWatch::Pump(pc::Machine& machine) {
  if (g_stop_signal != 0) throw pc::ProgramExit{StopStatus()};
  if (inner_) inner_->Pump(machine);
}

}  // namespace host
