// The display lost: the X server gone or the window killed. Xlib would print a line and
// end the process with every capture left unfinished; instead the captures are finished
// with the frames shown so far and the run ends with kDisplayLostStatus.
#pragma once

namespace host {

inline constexpr int kDisplayLostStatus = 1;

// Call once video is up; `video_driver` is SDL's. Does nothing on a window system that
// does not report a lost connection this way.
void FinishRunWhenDisplayLost(const char* program_name, const char* video_driver);

}  // namespace host
