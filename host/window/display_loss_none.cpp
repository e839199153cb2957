#include "host/window/display_loss.h"

#include <SDL.h>

namespace host {

// Built without Xlib: a lost display ends the run as the window system's library decides,
// and a renderer is tried wherever the window is.
void FinishRunWhenDisplayLost(const char*, const char*, void (*)(int)) {}
std::optional<bool> X11DirectRendering(SDL_Window*) { return std::nullopt; }
int X11ConnectionDescriptor(SDL_Window*) { return -1; }
bool X11EventsQueued(SDL_Window*) { return false; }

}  // namespace host
