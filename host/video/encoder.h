// The module's recording encoder (see module_api.h).
#pragma once

#include <memory>
#include <string>

#include "host/video/module_api.h"

extern "C" {
#include <libavutil/rational.h>
}

namespace host::video {

// One frame of the display lasts 420 000 dots of the 25.175 MHz dot clock: the time base
// of every recording.
inline constexpr AVRational kFrameDuration = {84, 5035};

// Writes the container's header to the settings' descriptor; null with the reason on failure.
std::unique_ptr<Encoder> OpenEncoder(const EncoderSettings& settings, std::string* error);

// Joins recordings without re-encoding, one chapter each (see ModuleApi::join).
bool JoinParts(const std::vector<JoinInput>& parts, const OutputTarget& output, std::string* error);
// Joins recordings a part at a time (see ModuleApi::open_joiner).
std::unique_ptr<Joiner> OpenJoiner(const OutputTarget& output, std::string* error);

}  // namespace host::video
