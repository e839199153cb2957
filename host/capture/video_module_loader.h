// Finds and loads the video module (retrace-video.so) the first time a run records or
// joins recordings. It is looked for beside the program (the show folder), then in
// ../lib/retrace/ from the program's folder (an installed layout); the environment
// variable RETRACE_VIDEO_MODULE names another file (for tests and packagers).
#pragma once

#include "host/video/module_api.h"

namespace host::video {

// The module's entry table; throws SinkError saying what is missing when the module or
// the video libraries it needs cannot be loaded.
const ModuleApi& LoadModule();

}  // namespace host::video
