// The program's side of the window: finds and loads the window module (retrace-window.so)
// when a window opens. It is looked for beside the program (the show folder), then in
// ../lib/retrace/ from the program's folder (an installed layout); the environment
// variable RETRACE_WINDOW_MODULE names another file (for tests and packagers).
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "host/module_candidates.h"

#include "host/backend.h"
#include "host/ending.h"
#include "host/player/controls.h"
#include "host/window_module_api.h"

namespace host {

namespace {

constexpr const char* kModuleName = "retrace-window.so";

const window::ModuleApi* Load(std::string* error) {
  void* entry = OpenModule(kModuleName, "RETRACE_WINDOW_MODULE", "retrace_window_module_v1", "the window module",
                           "SDL2", error);
  return entry ? reinterpret_cast<const window::ModuleApi* (*)()>(entry)() : nullptr;
}

// The module once a window has loaded it; null before.
std::atomic<const window::ModuleApi*> g_loaded{nullptr};

// The module, loaded by the first window; null (with the reason) when it cannot be.
const window::ModuleApi* Module(std::string* error) {
  static std::once_flag once;
  static const window::ModuleApi* api = nullptr;
  static std::string why;
  std::call_once(once, [] {
    api = Load(&why);
    g_loaded.store(api);
  });
  if (!api) *error = why;
  return api;
}

std::unique_ptr<pc::Clock> MakeRealClock() { return std::make_unique<pc::RealClock>(); }

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(const WindowOptions& options, std::string* error) {
  std::string why;
  const window::ModuleApi* module = Module(&why);
  if (!module) {
    *error = why + "; --headless runs without a window";
    return nullptr;
  }
  static constexpr window::WindowHost kHost{MakeRealClock, FinishCapturesAndExit};
  return module->open_window(options, kHost, error);
}

namespace player {

// Keys reach the controls only from a window, so the module is loaded by then; it is
// never loaded here.
std::optional<Action> ControlForKey(int key, unsigned modifiers) {
  const window::ModuleApi* module = g_loaded.load();
  return module ? module->control_for_key(key, modifiers) : std::nullopt;
}

}  // namespace player

}  // namespace host
