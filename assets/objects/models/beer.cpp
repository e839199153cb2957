#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

// A glass mug of beer: a thick glass foot, the golden beer, a glass rim, a head of foam
// swelling over the rim, and a D-shaped glass handle on the left.
Mesh Beer() {
  constexpr int kSides = 16;
  Mesh mesh;
  mesh.SetScale(1.2);
  // Profile from the middle of the foot round to the top of the foam; one ramp per band.
  const std::vector<std::pair<double, double>> profile{
      {0, -230},   {128, -230}, {138, -218}, {138, -180},               // glass foot
      {142, 150},                                                       // beer
      {142, 165},                                                       // rim
      {152, 175}, {158, 198}, {150, 224}, {118, 246}, {64, 260}, {0, 264}};  // foam
  const int band_ramp[] = {kLightGrey, kLightGrey, kLightGrey, kGold, kLightGrey,
                           kWhite,     kWhite,     kWhite,     kWhite, kWhite, kWhite};
  Lathe(mesh, {}, profile, kSides, [&](int band, int) { return band_ramp[band]; }, kPi / kSides);

  // Handle: out of the wall, round a half circle and back in, its ends buried in the glass.
  constexpr double kWall = 128, kReach = 215, kBend = 105;
  const Vec3 side{0, 1, 0};
  std::vector<Frame> path;
  auto add = [&](Vec3 at, Vec3 direction) {
    const Vec3 t = Normalize(direction);
    path.push_back({at, Cross(side, t), side});
  };
  add({kWall, 0, kBend}, {1, 0, 0});
  add({kReach, 0, kBend}, {1, 0, 0});
  for (int i = 1; i < 8; i++) {
    const double a = kPi / 2 - kPi * i / 8;
    add({kReach + kBend * std::cos(a), 0, kBend * std::sin(a)}, Vec3{std::sin(a), 0, -std::cos(a)});
  }
  add({kReach, 0, -kBend}, {-1, 0, 0});
  add({kWall, 0, -kBend}, {-1, 0, 0});
  const std::vector<Vec3> section{{-18, -24, 0}, {-8, -30, 0}, {8, -30, 0}, {18, -24, 0},
                                  {18, 24, 0},   {8, 30, 0},   {-8, 30, 0}, {-18, 24, 0}};
  Tube(mesh, section, path, Solid(kLightGrey), kLightGrey, kLightGrey);
  return mesh;
}

}  // namespace objects
