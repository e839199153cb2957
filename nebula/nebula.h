// The starfield: 30 single-pixel stars stream through a turning cube of space toward the
// viewer, each drawn in a grey level that tells its depth.
#pragma once

#include <cstdint>

#include "common/fixedl.h"

namespace nebula {

struct StarTYPE {
  Fixedpoint ox, oy, oz;  // field position in whole units; oy streams every frame
  Fixedpoint wx, wy, wz;  // turned position of the current frame
  std::int16_t sx, sy;    // screen position of the current frame
  std::int16_t sz;        // depth key: integer part of wz - 1024.0
  std::int16_t ex1, ey1, ez1;  // sx, sy, sz of the previous frame
  std::int16_t ex2, ey2, ez2;  // ... and of the frame before that, whose pixel is erased
  std::int16_t color;
};

inline constexpr int kNumStars = 30;

extern StarTYPE Starfield[kNumStars];
extern std::int16_t XAngle, YAngle, ZAngle;
extern std::int16_t XRotation, YRotation, ZRotation;
extern std::int16_t WindowTop, WindowBottom, WindowLeft, WindowRight;
extern unsigned char palette1[768];  // what the fades show
extern unsigned char palette2[768];  // the fade-in target: the palette left by the mode set
extern std::int32_t first_time, second_time;
extern Fixedpoint cosine[720];
extern Fixedpoint sine[720];

// Fills cosine and sine in half-degree steps.
void CreateLookupTables();
// Scatters the stars through the cube and starts the three rotations.
void InitStarfield();
// One frame on the hidden page: turn, stream, project, erase two frames back, draw.
void UpdateStarfield();

int main();

}  // namespace nebula
