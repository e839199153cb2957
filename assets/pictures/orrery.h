// The second picture: a brass orrery on a dark table, lit by its own glowing sun and a soft
// light from above, ray traced.
#pragma once

#include "image.h"

namespace pictures {

// Renders the orrery with samples_per_axis^2 samples per pixel. The result is display-referred
// linear light in [0, 1], ready for the quantiser.
RgbImage RenderOrrery(int width, int height, int samples_per_axis);

}  // namespace pictures
