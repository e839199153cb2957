#include "host/sdl_display_lost.h"

namespace host {

// Built without Xlib: a lost display ends the run as the window system's library decides.
void FinishRunWhenDisplayLost(const char*, const char*) {}

}  // namespace host
