// Flat shading: one normal per polygon, turned with the object every frame, and one
// palette index per polygon from how squarely it faces the light along the depth axis.
#pragma once

#include <cstdint>

#include "common/fixedl.h"

namespace facets {

struct LightSourceTYPE {
  Fixedpoint x, y, z;  // unit direction
};

extern LightSourceTYPE LightSource;
extern Fixedpoint DotProduct;  // lighting term of the polygon shaded last

// Unit normals (Nox, Noy, Noz) of every polygon of `Object`, from its first three corners.
void CalculateNormals();
// The light along the depth axis: (0, 0, 1.0).
void SetupLightSource();
// Nwx, Nwy, Nwz of every polygon for the current Ax and Ay.
void RotateNormals();
// shadedcolor of every polygon: entry 0 (lightest) to 15 (darkest) of its ramp.
void CalculateColor();

}  // namespace facets
