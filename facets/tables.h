// The program's own sine and cosine tables, in half-degree steps.
#pragma once

#include "common/fixedl.h"
#include "common/lookup_tables.h"

namespace facets {

extern Fixedpoint cosine[kAngleSteps];
extern Fixedpoint sine[kAngleSteps];

// Fills both tables; called once at start, before any frame.
void CreateLookupTables();

}  // namespace facets
