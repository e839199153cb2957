// The video module's entry: the table of what it offers the programs.
#include "host/video/encoder.h"
#include "host/video/module_api.h"

extern "C" __attribute__((visibility("default"))) const host::video::ModuleApi* retrace_video_module_v3() {
  static const host::video::ModuleApi api{host::video::OpenEncoder, host::video::JoinParts,
                                               host::video::OpenJoiner};
  return &api;
}
