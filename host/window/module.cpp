// The window module's entry: the table of what it offers the programs.
#include "host/window/window.h"
#include "host/window/module_api.h"

extern "C" __attribute__((visibility("default"))) const host::window::ModuleApi* retrace_window_module_v4() {
  static const host::window::ModuleApi api{host::OpenSdlWindow};
  return &api;
}
