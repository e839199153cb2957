// The current ball object: up to 100 points, each drawn as the ball sprite, and the
// order in which they are drawn.
#pragma once

#include <cstdint>

#include "common/fixedl.h"

namespace marbles {

struct BallTYPE {
  Fixedpoint ox, oy, oz;  // position in object space, whole units
  Fixedpoint wx, wy, wz;  // turned position of the current frame
  std::int16_t sx, sy;    // screen position of the ball's centre
  std::int16_t sz;        // depth key: integer part of wz - DEPTH (more negative is farther)
};

inline constexpr int kMaxBalls = 100;

// The viewer's distance from the object's origin along the depth axis.
inline constexpr Fixedpoint DEPTH = IntToFixed(1024);

extern std::int16_t NumOfBalls;
extern BallTYPE Ball[kMaxBalls];
// Drawing order: the first NumOfBalls entries are a permutation of 0..NumOfBalls-1.
extern std::int16_t SBall[kMaxBalls];

// Reads a ball file (a 16-bit count, then x, y, z of 16 bits per ball, little-endian) into
// Ball and NumOfBalls. Returns 1 when loaded; 0 when the file cannot be opened or does not
// hold a usable object, after a message on standard output. On 0 the current object stays.
std::int16_t LoadObject(const char* filename);

// Resets the drawing order to 0, 1, ..., 99.
void InitSortList();

}  // namespace marbles
