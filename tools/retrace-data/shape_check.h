// Whether the show can draw an object's polygons as they stand.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/retrace-data/formats.h"

namespace rdata {

// Notes every polygon the show cannot draw as it is: first three corners on one line (no
// normal), bent out of its plane, concave or crossing itself. Polygons with a corner index
// out of range are skipped (ReadTsl reports them).
void CheckTslShapes(const TslObject& object, const std::vector<std::size_t>& polygon_offsets, Findings& findings);

}  // namespace rdata
