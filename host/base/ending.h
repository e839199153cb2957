// The last way out of a run: for the few places that cannot return to the run loop (the
// window system gone, a fatal error inside a library callback). Every capture the run has
// open is finished with the frames shown so far, then the process ends with `status`.
#pragma once

#include <functional>

namespace host {

// The run loop registers how to finish its captures while the program runs; null otherwise.
void SetCaptureFinisher(std::function<void()> finish);

// Finishes every open capture (once) and ends the process with `status` at once.
[[noreturn]] void FinishCapturesAndExit(int status);

}  // namespace host
