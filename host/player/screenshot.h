// Screenshots of the window: the displayed frame as a PNG at 320 x 240 (paletted, the
// same bytes as the --frames PNG of that frame) and at the window's whole scale.
#pragma once

#include <filesystem>
#include <string>

#include "host/player/session.h"

namespace host::player {

// "facets-40.250s": the part and the frame's display time in the part.
std::string ScreenshotName(const std::string& part, std::int64_t retrace);

// Writes NAME.png and, when scale > 1, NAME-xSCALE.png into `dir`; returns the path of the
// first. Throws SinkError when a file cannot be written.
std::filesystem::path SaveScreenshot(const ShownFrame& frame, const std::string& part, int scale,
                                     const std::filesystem::path& dir);

}  // namespace host::player
