#include "assets/balls/figures.h"

#include <cmath>
#include <numbers>

namespace balls {

namespace {

constexpr double kPi = std::numbers::pi;

Point Rounded(double x, double y, double z) {
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
          static_cast<int>(std::lround(z))};
}

// `count` balls evenly from a to b, both ends included.
void Segment(std::vector<Point>& out, Point a, Point b, int count) {
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
    out.push_back(Rounded(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
  }
}

// `count` balls on an arc in the upright x-z plane at depth y, from angle `from` to `to`
// (radians, counter-clockwise from +x), both ends included.
void Arc(std::vector<Point>& out, double cx, double cz, double radius, double from, double to,
         int count, double y = 0) {
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
    const double a = from + (to - from) * t;
    out.push_back(Rounded(cx + radius * std::cos(a), y, cz + radius * std::sin(a)));
  }
}

}  // namespace

std::vector<Point> StandingMan() {
  std::vector<Point> man;
  // Head: a ring seen from the front with a centre ball, a nose and a back of the head.
  man.push_back({0, 0, 290});
  Arc(man, 0, 290, 55, kPi / 2, kPi / 2 + 2 * kPi * 5 / 6, 6);
  man.push_back({0, 50, 285});
  man.push_back({0, -45, 290});
  // Shoulders.
  Segment(man, {-150, 0, 170}, {150, 0, 170}, 6);
  // Chest and belly: two layers, front and back.
  for (int z : {115, 60, 5}) {
    Segment(man, {-84, 25, z}, {84, 25, z}, 4);
    Segment(man, {-56, -25, z}, {56, -25, z}, 3);
  }
  // Hips.
  Segment(man, {-90, 0, -50}, {90, 0, -50}, 4);
  // Arms hanging at the sides, hands a little forward.
  for (int side : {-1, 1}) {
    Segment(man, {side * 175, 0, 115}, {side * 205, 25, -85}, 5);
    man.push_back({side * 205, 55, -130});
  }
  // Legs and feet.
  for (int side : {-1, 1}) {
    Segment(man, {side * 60, 0, -105}, {side * 75, 0, -320}, 5);
    man.push_back({side * 80, 55, -345});
  }
  return man;
}

std::vector<Point> CoiledSpring() {
  std::vector<Point> coil;
  constexpr int kBalls = 100;
  constexpr double kTurns = 5.0;
  constexpr double kRadius = 170.0;
  constexpr double kHeight = 640.0;
  for (int i = 0; i < kBalls; ++i) {
    const double t = static_cast<double>(i) / (kBalls - 1);
    const double a = 2 * kPi * kTurns * t;
    coil.push_back(Rounded(kRadius * std::cos(a), kRadius * std::sin(a), kHeight * (t - 0.5)));
  }
  return coil;
}

std::vector<Point> Sphere() {
  std::vector<Point> sphere;
  constexpr double kRadius = 300.0;
  constexpr double kSpacing = 100.0;
  // Nine latitudes, 22.5 degrees apart, from pole to pole; each ring holds as many balls
  // as fit its circumference at the spacing, turned by half a step against its neighbour.
  for (int k = -4; k <= 4; ++k) {
    const double latitude = k * kPi / 8;
    const double ring = kRadius * std::cos(latitude);
    const double z = kRadius * std::sin(latitude);
    const int count = std::max(1, static_cast<int>(std::lround(2 * kPi * ring / kSpacing)));
    const double offset = (k % 2 == 0) ? 0.0 : kPi / count;
    for (int i = 0; i < count; ++i) {
      const double a = offset + 2 * kPi * i / count;
      sphere.push_back(Rounded(ring * std::cos(a), ring * std::sin(a), z));
    }
  }
  return sphere;
}

std::vector<Point> Emblem() {
  // Drawn in the plane y = 0 with u to the right and v up as the viewer sees it when the
  // emblem's sequence begins (turned half a circle about two axes): there x = u, z = -v.
  std::vector<Point> flat;
  auto uv = [&flat](double u, double v) { flat.push_back(Rounded(u, 0, v)); };

  // The ring.
  constexpr int kRingBalls = 36;
  for (int i = 0; i < kRingBalls; ++i) {
    const double a = 2 * kPi * i / kRingBalls;
    uv(340 * std::cos(a), 340 * std::sin(a));
  }
  // The R: a stem, a bowl on its upper half and a leg from the bowl's foot.
  for (int i = 0; i < 8; ++i) uv(-110, -200 + 400.0 * i / 7);
  uv(-50, 200);
  uv(5, 200);
  for (int i = 1; i <= 5; ++i) {  // the bowl's curve, from the top round to its foot
    const double a = kPi / 2 - kPi * i / 6;
    uv(25 + 100 * std::cos(a), 100 + 100 * std::sin(a));
  }
  uv(5, 0);
  uv(-50, 0);
  for (int i = 1; i <= 4; ++i) uv(5 + 30.0 * i, -50.0 * i);  // the leg

  std::vector<Point> emblem;
  for (const Point& p : flat) emblem.push_back({p.x, 0, -p.z});
  return emblem;
}

}  // namespace balls
