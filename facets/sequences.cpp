#include "facets/sequences.h"

#include <cstdint>

#include "common/lookup_tables.h"
#include "facets/frame.h"
#include "facets/object.h"
#include "facets/shading.h"
#include "facets/wrap.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace facets {

namespace {

// Adds a step that divides 720 to an angle; a full turn starts again at 0.
void Turn(std::int16_t& angle, int step) {
  angle = static_cast<std::int16_t>(angle + step);
  if (angle >= 720) angle = 0;
}

// Moves a coordinate by whole units.
void Move(Fixedpoint& coordinate, int units) { coordinate = FixAdd(coordinate, IntToFixed(units)); }

void ClearHiddenPage() { x_rect_fill(0, 0, 320, 240, HiddenPageOffs, 0); }

// The common start of a scene once its object is loaded (and, for the car, reshaped).
void StartScene(Fixedpoint ox, Fixedpoint oy, Fixedpoint oz, std::int16_t ax, std::int16_t ay,
                std::int16_t az) {
  CalculateNormals();
  ClearHiddenPage();
  Object.Ox = ox;
  Object.Oy = oy;
  Object.Oz = oz;
  Object.Ax = ax;
  Object.Ay = ay;
  Object.Az = az;
}

// One frame for each value of a list of angles.
template <std::size_t N>
void ShowAngles(std::int16_t& angle, const std::int16_t (&values)[N]) {
  for (std::int16_t value : values) {
    angle = value;
    DisplayObject();
  }
}

// Star and letter J: tumbling on all three axes along the diagonal from the upper right
// to the lower left of the screen (a larger Ox is further left, a larger Oy higher up).
void TumbleDiagonally() {
  do {
    Turn(Object.Ax, 4);
    Turn(Object.Ay, 4);
    Turn(Object.Az, 4);
    Move(Object.Oy, -5);
    Move(Object.Ox, 5);
    DisplayObject();
  } while (FixedInt(Object.Oy) >= -1024);
}

// Head and mech head: the object rises from below into view while it turns about its
// x axis up to 717, short of the full turn.
void RiseTippingUp() {
  do {
    Object.Ax = static_cast<std::int16_t>(Object.Ax + 5);
    Move(Object.Oy, 20);
    DisplayObject();
  } while (Object.Ax <= 715);
}

}  // namespace

void FlagSequence() {
  LoadObject("3dflag.tsl");
  StartScene(IntToFixed(0), IntToFixed(-1280), IntToFixed(-1536), 0, 0, 0);
  do {
    Turn(Object.Ay, 4);
    Move(Object.Oy, 5);
    DisplayObject();
  } while (FixedInt(Object.Oy) < 0);

  std::uint16_t framecount = 0;
  do {
    Turn(Object.Ay, 4);
    DisplayObject();
  } while (framecount++ < 210);

  do {
    Turn(Object.Ay, 4);
    Turn(Object.Ax, 4);
    Move(Object.Ox, -5);
    DisplayObject();
  } while (FixedInt(Object.Ox) > -1200);
}

void SphereSequence() {
  LoadObject("sphere.tsl");
  StartScene(IntToFixed(3072), IntToFixed(0), IntToFixed(-4096), 0, 324, 513);
  do {
    Turn(Object.Ax, 8);
    Move(Object.Ox, -15);
    Move(Object.Oz, 10);
    DisplayObject();
  } while (FixedInt(Object.Oz) <= -485);
}

void HeadSequence() {
  LoadObject("head2.tsl");
  StartScene(IntToFixed(0), IntToFixed(-800), IntToFixed(-720), 512, 0, 0);
  RiseTippingUp();

  Object.Ax = 0;
  ClearHiddenPage();
  for (Object.Ay = 719; Object.Ay >= 644; Object.Ay -= 5) DisplayObject();

  ClearHiddenPage();
  for (Object.Ay = 640; Object.Ay <= 715; Object.Ay += 5) DisplayObject();
  for (Object.Ay = 0; Object.Ay <= 80; Object.Ay += 5) DisplayObject();
  for (Object.Ay = 80; Object.Ay >= 0; Object.Ay -= 5) DisplayObject();

  // The shake above leaves Ay at -5, so the first turn here shows 0.
  do {
    Turn(Object.Ax, 5);
    Turn(Object.Ay, 5);
    Move(Object.Oy, -5);
    DisplayObject();
  } while (FixedInt(Object.Oy) >= -800);
}

void StarSequence() {
  LoadObject("star.tsl");
  StartScene(IntToFixed(-1024), IntToFixed(1024), IntToFixed(-1024), 0, 0, 0);
  TumbleDiagonally();
}

void CarSequence() {
  LoadObject("countach.tsl");
  // Moves the car's pivot away from the file's origin. The count of 165 is fixed,
  // whatever the file holds (the arrays have room for 300).
  for (int i = 0; i < 165; i++) {
    Object.Vertex[i].Vox = FixSub(Object.Vertex[i].Vox, IntToFixed(400));
    Object.Vertex[i].Voz = FixAdd(Object.Vertex[i].Voz, IntToFixed(200));
  }
  StartScene(IntToFixed(-1024), IntToFixed(-190), IntToFixed(-1512), 0, 0, 0);

  // Drives in, lifting its nose a little more every frame.
  float tilt = 0.0f;
  do {
    Turn(Object.Ay, 5);
    Move(Object.Oz, 10);
    Move(Object.Ox, 15);
    tilt = static_cast<float>(tilt + 0.7142857);
    Object.Ax = static_cast<std::int16_t>(tilt);
    DisplayObject();
  } while (FixedInt(Object.Oz) <= -950);

  // Settles on its springs in ever smaller rocks.
  ShowAngles(Object.Ax, {39, 33, 27, 21, 15, 9, 3});
  ShowAngles(Object.Ax, {0, 3, 6, 9, 12, 15, 18});
  ShowAngles(Object.Ax, {17, 11, 5});
  ShowAngles(Object.Ax, {0, 3, 6, 9});
  ShowAngles(Object.Ax, {9, 3});
  dos::delay(1000);

  // Pulls away to the side, fast at first, easing to a stop 1500 units on.
  Object.Ax = 3;
  Object.Az = 0;
  for (int n = 90; n >= 0; n -= 2) {
    // n degrees in radians, evaluated exactly as the angle tables evaluate theirs.
    Object.Ox = FixAdd(TruncatedScaledSine(ShortPiRadians(n, 1), 1500.0 * 65536.0),
                       static_cast<Fixedpoint>(0xF9750000u));
    DisplayObject();
  }
}

void FootballSequence() {
  LoadObject("football.tsl");
  StartScene(IntToFixed(-1024), IntToFixed(0), IntToFixed(-1024), 0, 0, 0);
  do {
    Turn(Object.Ax, 10);
    Move(Object.Ox, 20);
    DisplayObject();
  } while (FixedInt(Object.Ox) <= 1024);
}

void SwordSequence() {
  LoadObject("sword.tsl");
  StartScene(IntToFixed(0), IntToFixed(0), IntToFixed(-1024), 0, 0, 0);
  std::int16_t dx = -2;
  std::uint16_t framecount = 0;
  do {
    Turn(Object.Az, 10);
    Turn(Object.Ax, 10);
    Move(Object.Ox, dx);
    if (FixedInt(Object.Ox) <= -50 || FixedInt(Object.Ox) >= 50) dx = static_cast<std::int16_t>(-dx);
    DisplayObject();
    framecount++;
  } while (framecount < 500);
}

void BeerSequence() {
  LoadObject("beer.tsl");
  StartScene(IntToFixed(0), IntToFixed(720), IntToFixed(-1024), 75, 0, 0);
  do {
    Turn(Object.Ay, 6);
    Move(Object.Oy, -5);
    DisplayObject();
  } while (FixedInt(Object.Oy) >= 0);

  std::uint16_t framecount = 0;
  do {
    Turn(Object.Ay, 6);
    DisplayObject();
    framecount++;
  } while (framecount < 500);

  do {
    Turn(Object.Ay, 6);
    Move(Object.Oy, -5);
    DisplayObject();
  } while (FixedInt(Object.Oy) > -720);
}

void LetterJSequence() {
  LoadObject("crook.tsl");
  StartScene(IntToFixed(-1024), IntToFixed(1024), IntToFixed(-1024), 0, 0, 0);
  TumbleDiagonally();
}

void HeartSequence() {
  LoadObject("heart.tsl");
  StartScene(IntToFixed(0), IntToFixed(-1024), IntToFixed(-1024), 0, 0, 0);
  do {
    Turn(Object.Ay, 8);
    Move(Object.Oy, 5);
    DisplayObject();
  } while (FixedInt(Object.Oy) <= 1024);
}

void TripipeSequence() {
  LoadObject("tripipe.tsl");
  StartScene(IntToFixed(1024), IntToFixed(1024), IntToFixed(-1536), 0, 0, 0);
  do {
    Turn(Object.Ax, 4);
    Turn(Object.Ay, 4);
    Turn(Object.Az, 4);
    Move(Object.Ox, -5);
    Move(Object.Oy, -5);
    DisplayObject();
  } while (FixedInt(Object.Oy) >= -1024);
}

void MechHeadSequence() {
  LoadObject("gundam.tsl");
  StartScene(IntToFixed(0), IntToFixed(-800), IntToFixed(-1024), 512, 0, 0);
  RiseTippingUp();

  Object.Ax = 0;
  for (Object.Ay = 719; Object.Ay >= 4; Object.Ay -= 5) DisplayObject();

  // The turn above leaves Ay at -1, so this one shows 4, 9, ... and wraps at 719.
  do {
    Turn(Object.Ax, 5);
    Turn(Object.Ay, 5);
    Move(Object.Oy, 5);
    DisplayObject();
  } while (FixedInt(Object.Oy) <= 1024);
}

}  // namespace facets
