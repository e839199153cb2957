// A recording's container comes from its file name's extension, and from nothing else.
#pragma once

#include <optional>
#include <string>

#include "host/video/module_api.h"

namespace host::video {

// .mp4 or .mkv; nothing for any other name.
inline std::optional<Container> ContainerOfName(const std::string& path) {
  auto ends_with = [&](const char* suffix) { return path.ends_with(suffix); };
  if (ends_with(".mp4")) return Container::kMp4;
  if (ends_with(".mkv")) return Container::kMkv;
  return std::nullopt;
}

}  // namespace host::video
