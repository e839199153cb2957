/*
 * Opens the video module on the first call and hands out its entry table; a failed attempt is
 * remembered, so later calls throw the same message without trying again.
 */
#include "host/capture/video_module_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "host/base/module_candidates.h"
#include "host/capture/sink_error.h"

namespace host::video {

namespace {

constexpr const char* kModuleName = "retrace-video.so";

const ModuleApi* Load(std::string* error) {
  void* entry = OpenModule(kModuleName, "RETRACE_VIDEO_MODULE", "retrace_video_module_v2", "the video module",
                           "FFmpeg's libraries", error);
  // The symbol found is a function without arguments, and calling it yields the table.
  return entry ? reinterpret_cast<const ModuleApi* (*)()>(entry)() : nullptr;
}

}  // namespace

const ModuleApi& LoadModule() {
  static std::once_flag once;
  static const ModuleApi* api = nullptr;
  static std::string error;
  std::call_once(once, [] { api = Load(&error); });
  if (!api) throw SinkError(error);
  return *api;
}

}  // namespace host::video
