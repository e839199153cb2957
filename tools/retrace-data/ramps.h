// How the material names and colours of a modelling program map to the polygon show's
// fifteen colour ramps (common/ramps.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rdata {

// The ramp's name, as a material can give it, e.g. "red".
const char* RampName(int number);

// The ramp's middle entry as a colour with components 0 to 1.
std::array<double, 3> RampMiddle(int number);

// The ramp a material name stands for: "ramp1" to "ramp15" or a ramp's name ("red",
// "light grey", "Slate_Blue"...), ignoring case, spaces, '-' and '_', "gray" for "grey",
// and a numbered copy's suffix as modelling programs add it ("red.001").
std::optional<int> RampForName(std::string_view material);

// The ramp whose middle entry is nearest the colour (components 0 to 1, as a material's
// Kd), by perceived difference (CIE L*a*b*).
int NearestRamp(const std::array<double, 3>& colour);

}  // namespace rdata
