/*
 * Finds the video module on disk, loads it with dlopen and hands out its table of functions. The
 * first call of LoadModule does the search and keeps either the table or the error text. Later
 * calls reuse that result, so a failed load is not tried again and throws the same message.
 */
#include "host/video/module_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "host/module_candidates.h"
#include "host/sink_error.h"

namespace host::video {

namespace {

constexpr const char* kModuleName = "retrace-video.so";

std::vector<std::filesystem::path> Candidates() { return ModuleCandidates(kModuleName, "RETRACE_VIDEO_MODULE"); }

const ModuleApi* Load(std::string* error) {
  const auto candidates = Candidates();
  for (const auto& path : candidates) {
    std::error_code ec;
    // The error_code form makes a path that cannot be examined count as missing instead of
    // throwing. The first candidate that exists decides: if it fails to load, the later ones are
    // not tried.
    if (!std::filesystem::exists(path, ec)) continue;
    // Kept for the life of the process: encoders made by it may live until exit.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      *error = "cannot load the video module " + path.string() + " (it needs FFmpeg's libraries): " + dlerror();
      return nullptr;
    }
    auto entry = reinterpret_cast<const ModuleApi* (*)()>(dlsym(handle, "retrace_video_module_v1"));
    if (!entry) {
      *error = path.string() + " is not this version's video module";
      return nullptr;
    }
    return entry();
  }
  *error = "the video module " + std::string(kModuleName) + " is missing (looked for " + candidates.front().string() +
           (candidates.size() > 1 ? " and " + candidates.back().string() : std::string()) + ")";
  return nullptr;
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
