// The program's side of the window: finds and loads the window module (retrace-window.so)
// when a window opens. It is looked for beside the program (the show folder), then in
// ../lib/retrace/ from the program's folder (an installed layout); the environment
// variable RETRACE_WINDOW_MODULE names another file (for tests and packagers).
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "host/base/module_candidates.h"

#include "host/backend/backend.h"
#include "host/base/ending.h"
#include "host/window/module_api.h"

namespace host {

namespace {

constexpr const char* kModuleName = "retrace-window.so";

const window::ModuleApi* Load(std::string* error) {
  void* entry = OpenModule(kModuleName, "RETRACE_WINDOW_MODULE", "retrace_window_module_v4", "the window module",
                           "SDL2", error);
  return entry ? reinterpret_cast<const window::ModuleApi* (*)()>(entry)() : nullptr;
}

// The module, loaded by the first window; null (with the reason) when it cannot be.
const window::ModuleApi* Module(std::string* error) {
  static std::once_flag once;
  static const window::ModuleApi* api = nullptr;
  static std::string why;
  std::call_once(once, [] {
    api = Load(&why);
  });
  if (!api) *error = why;
  return api;
}

std::unique_ptr<pc::Clock> MakeRealClock() { return std::make_unique<pc::RealClock>(); }

}  // namespace

std::unique_ptr<Backend> OpenWindowModuleBackend(const BackendRequest& request, std::string* error) {
  std::string why;
  const window::ModuleApi* module = Module(&why);
  if (!module) {
    *error = why + "; --headless runs without a window";
    return nullptr;
  }
  static constexpr window::WindowHost kHost{MakeRealClock, FinishCapturesAndExit};
  return module->open_window(request.window, kHost, error);
}

}  // namespace host
