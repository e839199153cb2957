// facets: twelve flat-shaded polygon objects, one after the other, in Mode X.
#pragma once

namespace facets {

// The program's entry routine; returns the exit status, 0.
int main();

}  // namespace facets
