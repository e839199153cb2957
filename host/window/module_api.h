// What passes between the programs and the window module (retrace-window.so), the one part
// of the host that links SDL2 and Xlib. A program loads the module only when it opens a
// window, so a headless run maps none of the window libraries.
//
// The module carries no state of the program's: what it needs of the host (the clock, the
// way out that finishes the captures) comes through WindowHost at creation, and the rest
// it shares is abstract classes and header-only code (pc::ProgramExit, which the module
// throws when the window is closed, is such a type: the runtime matches it by name across
// the two). Both sides are built from this header in one build; the entry's name carries
// the interface's version, so a stale module is refused rather than misread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/backend/backend.h"
#include "pc/clock.h"

namespace host::window {

// The program's side, handed to the module when a window opens.
struct WindowHost {
  // The real clock of a window's run.
  std::unique_ptr<pc::Clock> (*make_clock)();
  // Finishes every open capture and ends the process with `status`; never returns.
  void (*finish_captures_and_exit)(int status);
};

struct ModuleApi {
  // Opens the window; on failure returns null and says why in `error`.
  std::unique_ptr<Backend> (*open_window)(const WindowOptions& options, const WindowHost& host, std::string* error);
};

}  // namespace host::window

// The module's one exported symbol.
extern "C" const host::window::ModuleApi* retrace_window_module_v4();
