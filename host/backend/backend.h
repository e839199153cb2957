// The backends' contract. A backend is where the emulated display goes: nowhere (headless:
// the null backend, virtual clock), a window (real clock), a player that a part serves, or
// the page. It supplies the clock, receives composed frames and feeds input. A run asks for
// one by kind; the table in backends.cpp says which backend serves each kind in this build.
#pragma once

#include <memory>
#include <string>

#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

class WindowHooks;  // backend/hooks.h

struct WindowOptions {
  std::string title;
  int scale = 0;  // 0: the largest integer scale that fits the desktop
  bool fullscreen = false;
  bool fill = false;  // the largest 4:3 picture the window holds, not a whole scale
  WindowHooks* hooks = nullptr;  // a player's controls and overlays; may be null
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<pc::Clock> MakeClock() = 0;
  // Receives every composed frame; null when nothing is shown.
  virtual pc::FrameSink* display() = 0;
  // Delivers keys and quit requests while the program runs; null when there is no input.
  virtual pc::EventSource* events() = 0;
  // The program is about to start (its host is set up).
  virtual void OnProgramStart() {}
  // The program has ended with `status` (a served part tells its player).
  virtual void OnProgramEnd(int /*status*/) {}
  // A descriptor that turns readable when the window has input, so that a player can sleep
  // until a key comes; -1 when there is none.
  virtual int input_descriptor() { return -1; }
  // Input already taken off that descriptor and not yet delivered (it would not wake a sleeper).
  virtual bool input_waiting() { return false; }
};

enum class BackendKind {
  kHeadless,  // no display, no input but scripted keys; the virtual clock as fast as it goes
  kWindow,    // a window of its own on the real clock (the page, in the browser build)
  kServed,    // a part served to a player over a socket (--serve FD)
};

struct BackendRequest {
  WindowOptions window;  // for kWindow
  int serve_fd = -1;     // for kServed
};

// Opens the backend of that kind as this build has it; on failure returns null and says
// why in `error`.
std::unique_ptr<Backend> OpenBackend(BackendKind kind, const BackendRequest& request, std::string* error);

// Each backend's opener, as the table in backends.cpp lists them.
std::unique_ptr<Backend> OpenHeadlessBackend(const BackendRequest& request, std::string* error);
std::unique_ptr<Backend> OpenWindowModuleBackend(const BackendRequest& request, std::string* error);
std::unique_ptr<Backend> OpenServedBackend(const BackendRequest& request, std::string* error);
std::unique_ptr<Backend> OpenPageBackend(const BackendRequest& request, std::string* error);

}  // namespace host
