// The shared vector and its helpers, by the names the picture generators use.
#pragma once

#include "assets/geometry/vec3.h"

namespace pictures {

using geometry::Clamp01;
using geometry::kPi;
using geometry::Lerp;
using geometry::Luminance;
using geometry::SmoothStep;
using geometry::Vec3;

}  // namespace pictures
