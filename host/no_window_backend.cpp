// Builds without the SDL2 window backend still link; they can only run headless.
#include "host/backend.h"

namespace host {

std::unique_ptr<Backend> MakeWindowBackend(const WindowOptions&, std::string* error) {
  *error = "this build has no window backend (use --headless)";
  return nullptr;
}

}  // namespace host
