// The colour conversion of H.264 recordings: BT.709 with the limited ("TV") range, as the
// stream is tagged, which is what browsers expect of H.264 at these sizes.
#pragma once

#include <array>
#include <cstdint>

#include "pc/frame.h"

namespace host::video {

struct YuvColour {
  std::uint8_t y = 16;
  std::uint8_t u = 128, v = 128;
};
using YuvPalette = std::array<YuvColour, 256>;

YuvColour ToYuv(const pc::RgbColour& rgb);
YuvPalette ToYuv(const pc::RgbPalette& rgb);

}  // namespace host::video
