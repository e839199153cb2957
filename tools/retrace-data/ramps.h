// The polygon show's fifteen colour ramps, by number and by name, and how material names
// and colours of a modelling program map to them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rdata {

struct Ramp {
  int number;
  const char* name;            // the name `usemtl` can give, e.g. "red"
  std::array<int, 3> lightest;  // entry 0 of the ramp, DAC levels 0 to 63
  std::array<int, 3> darkest;   // entry 15
};

const std::array<Ramp, 15>& Ramps();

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
