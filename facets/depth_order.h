// Hidden-surface removal by two cheap steps: drop the polygons that face away from the
// viewer, then paint the rest far to near (painter's order by a per-polygon depth key).
#pragma once

#include <cstdint>

#include "facets/object.h"

namespace facets {

extern std::int16_t PolygonOrderList[kMaxPolygons];  // drawing order, back to front
extern std::int16_t NumOfSortedPolygons;

// Lists the front-facing polygons of `Object`, in file order.
void MakePolygonList();
// Sets every polygon's zcenter and sorts the list by it, ascending (farthest first).
void SortPolygons();
// Quicksort comparison of two list entries by their polygons' zcenter: -1, 0 or 1.
int ComparePolygons(const void* a, const void* b);

}  // namespace facets
