// The module's recording encoder (see module_api.h).
#pragma once

#include <memory>
#include <string>

#include "host/video/module_api.h"

namespace host::video {

// Writes the container's header to the settings' descriptor; null with the reason on failure.
std::unique_ptr<Encoder> OpenEncoder(const EncoderSettings& settings, std::string* error);

// Joins recordings without re-encoding, one chapter each (see ModuleApi::join).
bool JoinParts(const std::vector<JoinInput>& parts, const OutputTarget& output, std::string* error);

}  // namespace host::video
