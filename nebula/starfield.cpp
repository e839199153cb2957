#include <cstdint>
#include <limits>

#include "nebula/nebula.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace nebula {

StarTYPE Starfield[kNumStars];
std::int16_t XAngle, YAngle, ZAngle;
std::int16_t XRotation, YRotation, ZRotation;
std::int16_t WindowTop = 0, WindowBottom = 239, WindowLeft = 0, WindowRight = 319;

namespace {

constexpr int kCoordinateRange = 700;  // star coordinates are drawn from -699 .. 699
constexpr int kStreamStep = 30;        // units a frame along oy
constexpr int kStreamEnd = 700;        // oy at or beyond this starts again at -700
constexpr std::int32_t kViewerDistance = 1024;
constexpr Fixedpoint kProjectionScale = 150 * 65536;
constexpr std::int16_t kScreenCentreX = 160;
constexpr std::int16_t kScreenCentreY = 120;
// Where a star in the viewer's own plane is put: beyond every edge of the window, so that
// it is neither drawn now nor erased two frames later.
constexpr std::int16_t kNowhere = std::numeric_limits<std::int16_t>::min();

std::int16_t RandomCoordinate() {
  std::int16_t a = static_cast<std::int16_t>(dos::random(kCoordinateRange));
  if (dos::random(2) == 0) a = static_cast<std::int16_t>(-a);
  return a;
}

void TurnAngles() {
  if (XRotation == 1) {
    ++XAngle;
    if (XAngle >= 720) XAngle = 0;
  }
  if (YRotation == 1) {
    ++YAngle;
    if (YAngle >= 720) YAngle = 0;
  }
  if (ZRotation == 1) {
    --ZAngle;
    if (ZAngle < 0) ZAngle = 719;
  }
}

// True when FixedDiv(a, b) has a 32-bit result. Only a star a few hundredths of a unit in
// front of the viewer can make the quotient overflow.
bool QuotientFits(Fixedpoint a, Fixedpoint b) {
  const std::int64_t quotient = static_cast<std::int64_t>(a) * 65536 / b;
  return quotient >= std::numeric_limits<Fixedpoint>::min() &&
         quotient <= std::numeric_limits<Fixedpoint>::max();
}

bool InWindow(std::int16_t x, std::int16_t y) {
  return WindowLeft <= x && x <= WindowRight && WindowTop <= y && y <= WindowBottom;
}

}  // namespace

void InitStarfield() {
  for (StarTYPE& star : Starfield) {
    star.ox = IntToFixed(RandomCoordinate());
    star.oy = IntToFixed(RandomCoordinate());
    star.oz = IntToFixed(RandomCoordinate());
    star.color = 15;
  }
  XRotation = YRotation = ZRotation = 1;
  XAngle = YAngle = ZAngle = 0;
}

void UpdateStarfield() {
  TurnAngles();
  const Fixedpoint sinxangle = sine[XAngle], cosxangle = cosine[XAngle];
  const Fixedpoint sinyangle = sine[YAngle], cosyangle = cosine[YAngle];
  const Fixedpoint sinzangle = sine[ZAngle], coszangle = cosine[ZAngle];

  // Coordinates stay within about 1212 units (the cube's half diagonal), so none of the
  // sums below comes near the 32-bit limit.
  for (StarTYPE& star : Starfield) {
    std::int16_t y = static_cast<std::int16_t>(FixedInt(star.oy) + kStreamStep);
    if (y >= kStreamEnd) y = -kStreamEnd;
    star.oy = IntToFixed(y);

    star.wz = FixedMul(star.oy, cosxangle) - FixedMul(star.oz, sinxangle);
    star.wy = FixedMul(star.oy, sinxangle) + FixedMul(star.oz, cosxangle);
    star.wx = star.ox;

    Fixedpoint nx = FixedMul(star.wx, cosyangle) - FixedMul(star.wz, sinyangle);
    const Fixedpoint nz = FixedMul(star.wx, sinyangle) + FixedMul(star.wz, cosyangle);
    star.wx = nx;
    star.wz = nz;

    nx = FixedMul(star.wx, coszangle) - FixedMul(star.wy, sinzangle);
    const Fixedpoint ny = FixedMul(star.wx, sinzangle) + FixedMul(star.wy, coszangle);
    star.wx = nx;
    star.wy = ny;

    const Fixedpoint d = star.wz - IntToFixed(kViewerDistance);
    star.sz = FixedInt(d);
    if (star.sz != 0 && QuotientFits(star.wx, d) && QuotientFits(star.wy, d)) {
      star.sx = static_cast<std::int16_t>(
          kScreenCentreX + FixedInt(FixedMul(FixedDiv(star.wx, d), kProjectionScale)));
      star.sy = static_cast<std::int16_t>(
          kScreenCentreY + FixedInt(FixedMul(FixedDiv(star.wy, d), kProjectionScale)));
    } else {
      star.sx = star.sy = kNowhere;
    }
  }

  // Every erase before any draw, so that an old pixel of one star never wipes out the
  // new pixel of another. The hidden page holds the frame made two calls ago.
  for (const StarTYPE& star : Starfield) {
    if (InWindow(star.ex2, star.ey2)) x_put_pix(star.ex2, star.ey2, HiddenPageOffs, 0);
  }

  for (const StarTYPE& star : Starfield) {
    if (InWindow(star.sx, star.sy) && star.sz <= -1) {
      // Grey ramp of the default palette: 31 for the nearest stars down to 18 for the
      // farthest. The depth divides as a double, the other constants are floats.
      const std::int16_t tempcolor = static_cast<std::int16_t>(32.0f - (star.sz / -2216.0) * 13.0f);
      x_put_pix(star.sx, star.sy, HiddenPageOffs, tempcolor);
    }
  }

  for (StarTYPE& star : Starfield) {
    star.ex2 = star.ex1;
    star.ey2 = star.ey1;
    star.ez2 = star.ez1;
    star.ex1 = star.sx;
    star.ey1 = star.sy;
    star.ez1 = star.sz;
  }
}

}  // namespace nebula
