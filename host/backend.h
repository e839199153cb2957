// A backend is where the emulated display goes: nowhere (headless, virtual clock) or a
// window (real clock). It supplies the clock, receives composed frames and feeds input.
#pragma once

#include <memory>
#include <string>

#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

namespace player { class WindowHooks; }

struct WindowOptions {
  std::string title;
  int scale = 0;  // 0: the largest integer scale that fits the desktop
  bool fullscreen = false;
  player::WindowHooks* hooks = nullptr;  // a player's controls and overlays; may be null
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<pc::Clock> MakeClock() = 0;
  // Receives every composed frame; null when nothing is shown.
  virtual pc::FrameSink* display() = 0;
  // Delivers keys and quit requests while the program runs; null when there is no input.
  virtual pc::EventSource* events() = 0;
  // The program has ended with `status` (a served part tells its player).
  virtual void OnProgramEnd(int /*status*/) {}
};

std::unique_ptr<Backend> MakeHeadlessBackend();
// Opens the window; on failure returns null and says why in `error`.
std::unique_ptr<Backend> MakeWindowBackend(const WindowOptions& options, std::string* error);

}  // namespace host
