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

std::vector<std::filesystem::path> Candidates() { return ModuleCandidates(kModuleName, "RETRACE_WINDOW_MODULE"); }

const window::ModuleApi* Load(std::string* error) {
  const auto candidates = Candidates();
  for (const auto& path : candidates) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    // Kept for the life of the process: SDL's and Xlib's handlers may run until exit.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      *error = "cannot load the window module " + path.string() + " (it needs SDL2): " + dlerror();
      return nullptr;
    }
    auto entry = reinterpret_cast<const window::ModuleApi* (*)()>(dlsym(handle, "retrace_window_module_v1"));
    if (!entry) {
      *error = path.string() + " is not this version's window module";
      return nullptr;
    }
    return entry();
  }
  *error = "the window module " + std::string(kModuleName) + " is missing (looked for " + candidates.front().string() +
           (candidates.size() > 1 ? " and " + candidates.back().string() : std::string()) + ")";
  return nullptr;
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
