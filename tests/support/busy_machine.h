// A busy machine, on purpose: while a BusyMachine lives, twice as many busy loops as the
// process may use cores spin at normal priority, and the runs under test are started at
// BusyRunNice(), the lower priority. Tests of timing-sensitive paths (the endings, the player's keys)
// run beside it, so that a slow encoder, a late stop or a starved process is what they
// test, not what makes them fail by chance.
#pragma once

#include <sys/types.h>

#include <vector>

namespace test_support {

// The niceness of the run under test beside a BusyMachine: RETRACE_TEST_NICE (1 to 19),
// else 10. At 10 a run gets about a twentieth of a core; 19 (a seventieth) makes the
// suite's timing tests take minutes, which is for trying by hand.
int BusyRunNice();

class BusyMachine {
 public:
  BusyMachine();   // starts the loops (child processes that die with this process too)
  ~BusyMachine();  // ends them, each by its id
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

  int loops() const { return static_cast<int>(loops_.size()); }

  // The cores this process may run on.
  static int Cores();

 private:
  std::vector<pid_t> loops_;
};

}  // namespace test_support
