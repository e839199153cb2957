// What the window needs from Xlib itself, beyond SDL: a lost display, whether the X server
// can hand GL to a GPU at all, and the connection a player sleeps on.
#pragma once

#include <optional>

#include "host/base/exit_status.h"

struct SDL_Window;  // SDL's, declared so that this header needs no SDL headers

namespace host {

// The display lost: the X server gone or the window's connection killed. Xlib would print
// a line and end the process with every capture left unfinished; instead the captures are
// finished with the frames shown so far and the run ends with kDisplayLostStatus.
//
// Call once video is up; `video_driver` is SDL's, `finish` the program's way out that
// finishes its captures and never returns. Does nothing on a window system that does not
// report a lost connection this way.
void FinishRunWhenDisplayLost(const char* program_name, const char* video_driver, void (*finish)(int status));

// Whether the window's X server offers direct rendering (DRI2 or DRI3), without which GL
// can only run on the CPU; nothing when the window is not on X.
std::optional<bool> X11DirectRendering(SDL_Window* window);

// The descriptor of the window's connection to the X server (readable when events come);
// -1 when the window is not on X.
int X11ConnectionDescriptor(SDL_Window* window);
// Whether events were read off that connection already (a drawing call that waited for a
// reply reads them) and wait in Xlib's queue, where no sleeper on the descriptor sees them.
bool X11EventsQueued(SDL_Window* window);

}  // namespace host
