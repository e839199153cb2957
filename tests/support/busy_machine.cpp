/*
 * Keeps the processor busy with forked endless loops, two for each usable core, for as long as a
 * BusyMachine object lives, and supplies the niceness for runs beside it.
 */
#include "tests/support/busy_machine.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace test_support {

int BusyRunNice() {
  const char* asked = std::getenv("RETRACE_TEST_NICE");
  const int nice = asked ? std::atoi(asked) : 0;
  // Text that is not a number becomes 0 through atoi and so falls back to 10, as 25 does.
  return nice >= 1 && nice <= 19 ? nice : 10;
}

int BusyMachine::Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

BusyMachine::BusyMachine() {
  const pid_t parent = getpid();
  const int count = 2 * Cores();
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Ends with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(0);
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    if (pid > 0) loops_.push_back(pid);
  }
}

BusyMachine::~BusyMachine() {
  for (const pid_t pid : loops_) kill(pid, SIGKILL);
  // Signalling all loops before waiting lets them end side by side; the wait leaves no zombies.
  for (const pid_t pid : loops_) waitpid(pid, nullptr, 0);
}

}  // namespace test_support
