// The start of the fuzzers of the programs' loaders (objects, balls): the emulated PC they
// load on, and the file and capture they load through.
#pragma once

#include <memory>

#include "fuzz/fuzz_support.h"
#include "pc/machine.h"
#include "pc/xlib.h"

namespace fuzz {

// What a loader's fuzzer runs with: the emulated PC (on a virtual clock) in the show's
// 320 x 240 Mode X with its second page, the input file and the capture of the loader's
// messages. Made on the first call, from LLVMFuzzerInitialize, and kept for the run.
struct LoaderRun {
  MemoryFile input;
  StdoutCapture output;
};

inline LoaderRun& StartLoaderRun() {
  static pc::Machine machine(std::make_unique<pc::VirtualClock>());
  static pc::MachineScope scope(machine);
  static LoaderRun* run = [] {
    x_set_mode(X_MODE_320x240, 320);
    x_set_doublebuffer(240);
    return new LoaderRun;  // kept to the end of the run, past every static's destruction
  }();
  return *run;
}

}  // namespace fuzz
