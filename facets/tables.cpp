/*
 * Holds both angle tables and has the shared builder fill them.
 */
#include "facets/tables.h"

namespace facets {

Fixedpoint cosine[kAngleSteps];
Fixedpoint sine[kAngleSteps];

void CreateLookupTables() { BuildLookupTables(cosine, sine); }

}  // namespace facets
