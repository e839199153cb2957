#include "host/window/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

// Xlib's handler can reach only global state; one run per process.
std::string g_program_name;
void (*g_finish)(int status) = nullptr;

int OnConnectionLost(Display*) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: the display is gone (the X server ended or closed the window)\n", g_program_name.c_str());
  g_finish(kDisplayLostStatus);
  std::_Exit(kDisplayLostStatus);  // not reached: the finisher ends the process
}

// A request the server refused. Xlib's own handler would print it and exit on the spot,
// losing every capture; this one says it and ends the run through the same finisher.
// Said in plain words: what the user did or can do, not the protocol's codes.
int OnProtocolError(Display*, XErrorEvent* error) {
  const char* what = "the display refused to draw the window";
  switch (error->error_code) {
    case BadWindow:
    case BadDrawable: what = "the window is gone (closed from outside)"; break;
    case BadAlloc: what = "the display has no memory left for the window"; break;
    default: break;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", g_program_name.c_str(), what);
  g_finish(kDisplayLostStatus);
  std::_Exit(kDisplayLostStatus);  // not reached: the finisher ends the process
}

}  // namespace

void FinishRunWhenDisplayLost(const char* program_name, const char* video_driver, void (*finish)(int status)) {
  if (video_driver == nullptr || std::strcmp(video_driver, "x11") != 0) return;
  g_program_name = program_name;
  g_finish = finish;
  // SDL talks to the server through the same Xlib, whose handler is one for the process.
  XSetIOErrorHandler(OnConnectionLost);
  XSetErrorHandler(OnProtocolError);
}

namespace {

Display* X11Display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace

std::optional<bool> X11DirectRendering(SDL_Window* window) {
  Display* display = X11Display(window);
  if (!display) return std::nullopt;
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2"}) {
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

int X11ConnectionDescriptor(SDL_Window* window) {
  Display* display = X11Display(window);
  return display ? ConnectionNumber(display) : -1;
}

bool X11EventsQueued(SDL_Window* window) {
  Display* display = X11Display(window);
  // Flushed first, so that every request made is on its way before the player sleeps.
  return display && XEventsQueued(display, QueuedAfterFlush) > 0;
}

}  // namespace host
