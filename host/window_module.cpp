// The window module's entry: the table of what it offers the programs.
#include "host/sdl_window.h"
#include "host/window_module_api.h"

extern "C" __attribute__((visibility("default"))) const host::window::ModuleApi* retrace_window_module_v1() {
  static const host::window::ModuleApi api{host::OpenSdlWindow, host::SdlControlForKey};
  return &api;
}
