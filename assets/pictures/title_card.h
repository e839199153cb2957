// The first picture: the production's presenter and the word "presents" in bevelled chrome and
// gold lettering on a dark, starry ground.
#pragma once

#include "image.h"

namespace pictures {

// Display-referred linear light in [0, 1], ready for the quantiser.
RgbImage RenderTitleCard(int width, int height);

}  // namespace pictures
