// The window module's offer, behind its entry (module.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/window/module_api.h"

namespace host {

// The SDL2 window backend (backend.cpp).
std::unique_ptr<Backend> OpenSdlWindow(const WindowOptions& options, const window::WindowHost& host,
                                       std::string* error);

}  // namespace host
