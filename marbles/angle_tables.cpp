/*
 * Holds the shared sine and cosine tables, all zero until InitSinCosTables runs.
 */
#include "marbles/angle_tables.h"

#include "common/lookup_tables.h"

namespace marbles {

Fixedpoint cosine[720];
Fixedpoint sine[720];

void InitSinCosTables() { BuildLookupTables(cosine, sine); }

}  // namespace marbles
