#include "marbles/frame.h"

#include "marbles/angle_tables.h"
#include "marbles/balls.h"
#include "marbles/sprite.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace marbles {

std::int16_t XAngle, YAngle, ZAngle;
std::int16_t EraseLeft, EraseTop, EraseRight, EraseBottom;
std::int16_t EraseLeft1, EraseTop1, EraseRight1, EraseBottom1;
std::int16_t EraseLeft2, EraseTop2, EraseRight2, EraseBottom2;

namespace {

// Projection: screen pixels per unit of (lateral offset / depth).
constexpr Fixedpoint kScale = IntToFixed(256);
constexpr int kCentreX = 160;
constexpr int kCentreY = 120;

// The erase reaches from the extreme centres to the sprite's farthest pixels, and 3 rows
// more below.
constexpr int kEraseBefore = kSpriteCentreX;  // 12, also above
constexpr int kEraseAfter = 16;               // exclusive end: 15 pixels right and below

// Sums of 16.16 numbers wrap around in 32 bits.
constexpr Fixedpoint Add(Fixedpoint a, Fixedpoint b) {
  return static_cast<Fixedpoint>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr Fixedpoint Sub(Fixedpoint a, Fixedpoint b) {
  return static_cast<Fixedpoint>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// A ball at or behind the viewer has no place on the screen: it is neither projected
// nor drawn, and it does not widen the frame's box.
bool InFrontOfViewer(const BallTYPE& ball) { return ball.wz < DEPTH; }

}  // namespace

int CompareBalls(const void* a, const void* b) {
  const std::int16_t za = Ball[*static_cast<const std::int16_t*>(a)].sz;
  const std::int16_t zb = Ball[*static_cast<const std::int16_t*>(b)].sz;
  if (za < zb) return -1;
  if (za > zb) return 1;
  return 0;
}

void UpdateBalls() {
  EraseLeft = 320;
  EraseTop = 240;
  EraseRight = 0;
  EraseBottom = 0;

  const Fixedpoint sinxangle = sine[XAngle];
  const Fixedpoint cosxangle = cosine[XAngle];
  const Fixedpoint sinyangle = sine[YAngle];
  const Fixedpoint cosyangle = cosine[YAngle];
  const Fixedpoint sinzangle = sine[ZAngle];
  const Fixedpoint coszangle = cosine[ZAngle];

  for (int i = 0; i < NumOfBalls; ++i) {
    BallTYPE& ball = Ball[i];

    // X step; at angle 0 it exchanges y and z, so the file's z is the screen's vertical.
    ball.wz = Sub(FixedMul(ball.oy, cosxangle), FixedMul(ball.oz, sinxangle));
    ball.wy = Add(FixedMul(ball.oy, sinxangle), FixedMul(ball.oz, cosxangle));
    ball.wx = ball.ox;

    // Y step.
    Fixedpoint nx = Sub(FixedMul(ball.wx, cosyangle), FixedMul(ball.wz, sinyangle));
    const Fixedpoint nz = Add(FixedMul(ball.wx, sinyangle), FixedMul(ball.wz, cosyangle));
    ball.wx = nx;
    ball.wz = nz;

    // Z step.
    nx = Sub(FixedMul(ball.wx, coszangle), FixedMul(ball.wy, sinzangle));
    const Fixedpoint ny = Add(FixedMul(ball.wx, sinzangle), FixedMul(ball.wy, coszangle));
    ball.wx = nx;
    ball.wy = ny;

    // Project: the depth d is negative in front of the viewer, so a positive wx lands
    // left of the centre and a positive wy above it.
    const Fixedpoint d = Sub(ball.wz, DEPTH);
    ball.sz = FixedInt(d);
    if (!InFrontOfViewer(ball)) continue;
    ball.sx = static_cast<std::int16_t>(kCentreX + FixedInt(FixedMul(FixedDiv(ball.wx, d), kScale)));
    ball.sy = static_cast<std::int16_t>(kCentreY + FixedInt(FixedMul(FixedDiv(ball.wy, d), kScale)));

    if (ball.sx < EraseLeft) EraseLeft = ball.sx;
    if (ball.sy < EraseTop) EraseTop = ball.sy;
    if (ball.sx > EraseRight) EraseRight = ball.sx;
    if (ball.sy > EraseBottom) EraseBottom = ball.sy;
  }

  // Far to near, starting from last frame's order.
  dos::qsort(SBall, static_cast<std::size_t>(NumOfBalls), sizeof SBall[0], CompareBalls);

  // The hidden page still shows the frame made two calls ago: clear its box. The kit
  // clips the rectangle and the sprites to the page.
  x_rect_fill(EraseLeft2 - kEraseBefore, EraseTop2 - kEraseBefore, EraseRight2 + kEraseAfter,
              EraseBottom2 + kEraseAfter, HiddenPageOffs, 0);

  for (int k = 0; k < NumOfBalls; ++k) {
    const BallTYPE& ball = Ball[SBall[k]];
    if (!InFrontOfViewer(ball)) continue;
    x_put_masked_pbm(ball.sx - kSpriteCentreX, ball.sy - kSpriteCentreY, HiddenPageOffs,
                     bitmap.data());
  }

  EraseLeft2 = EraseLeft1;
  EraseTop2 = EraseTop1;
  EraseRight2 = EraseRight1;
  EraseBottom2 = EraseBottom1;
  EraseLeft1 = EraseLeft;
  EraseTop1 = EraseTop;
  EraseRight1 = EraseRight;
  EraseBottom1 = EraseBottom;
}

}  // namespace marbles
