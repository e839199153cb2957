#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/ending.h"
#include "host/sdl_display_lost.h"

namespace host {

namespace {

// Xlib's handler can reach only global state; one run per process.
std::string g_program_name;

int OnConnectionLost(Display*) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: the display is gone (the X server ended or closed the window)\n", g_program_name.c_str());
  FinishCapturesAndExit(kDisplayLostStatus);
}

}  // namespace

void FinishRunWhenDisplayLost(const char* program_name, const char* video_driver) {
  if (video_driver == nullptr || std::strcmp(video_driver, "x11") != 0) return;
  g_program_name = program_name;
  // SDL talks to the server through the same Xlib, whose handler is one for the process.
  XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace host
