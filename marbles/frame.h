// One frame of the current ball object on the hidden page: turn, project, sort far to
// near, erase what this page showed two frames ago, draw.
#pragma once

#include <cstdint>

namespace marbles {

// The object's turn, in half degrees (0..719), set by the sequences.
extern std::int16_t XAngle, YAngle, ZAngle;

// Boxes of ball centres, inclusive: this frame's, the previous frame's (1) and the one
// before it (2). They outlive objects, so a new object's first two frames clear the old
// one from both pages.
extern std::int16_t EraseLeft, EraseTop, EraseRight, EraseBottom;
extern std::int16_t EraseLeft1, EraseTop1, EraseRight1, EraseBottom1;
extern std::int16_t EraseLeft2, EraseTop2, EraseRight2, EraseBottom2;

// Orders two entries of SBall by the depth key of their balls: farther first.
int CompareBalls(const void* a, const void* b);

// Makes one frame on the hidden page; does not flip.
void UpdateBalls();

}  // namespace marbles
