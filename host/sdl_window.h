// The window module's two offers, behind its entry (window_module.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/window_module_api.h"

namespace host {

// The SDL2 window backend (sdl_backend.cpp).
std::unique_ptr<Backend> OpenSdlWindow(const WindowOptions& options, const window::WindowHost& host,
                                       std::string* error);

// The player's controls on SDL's key codes (player/sdl_controls.cpp).
std::optional<player::Action> SdlControlForKey(int key, unsigned modifiers);

}  // namespace host
