// marbles: four objects built of shaded balls, each turning for ten seconds, in Mode X.
#pragma once

namespace marbles {

// The program's entry routine; returns the exit status, 0.
int main();

}  // namespace marbles
