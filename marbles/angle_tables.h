// The program's sine and cosine tables: 720 half-degree steps to the full turn, 16.16.
#pragma once

#include "common/fixedl.h"

namespace marbles {

extern Fixedpoint cosine[720];
extern Fixedpoint sine[720];

// Fills both tables; called once before the first frame.
void InitSinCosTables();

}  // namespace marbles
