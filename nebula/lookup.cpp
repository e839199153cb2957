/*
 * Holds the sine and cosine tables for the starfield's turns; until CreateLookupTables runs they
 * are zero, which would put every star at the screen centre.
 */
#include "common/lookup_tables.h"
#include "nebula/nebula.h"

namespace nebula {

Fixedpoint cosine[720];
Fixedpoint sine[720];

void CreateLookupTables() { BuildLookupTables(cosine, sine); }

}  // namespace nebula
