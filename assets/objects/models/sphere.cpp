#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

// Sixteen slices by ten stacks, chequered so that its spin shows.
Mesh Sphere() {
  constexpr double kRadius = 400;
  constexpr int kSlices = 16, kStacks = 10;
  std::vector<std::pair<double, double>> profile;
  for (int k = 0; k <= kStacks; k++) {
    const double latitude = -kPi / 2 + kPi * k / kStacks;
    profile.push_back({k == 0 || k == kStacks ? 0 : kRadius * std::cos(latitude), kRadius * std::sin(latitude)});
  }
  Mesh mesh;
  Lathe(mesh, {}, profile, kSlices, [](int band, int side) { return (band + side) % 2 ? kWhite : kRed; });
  return mesh;
}

}  // namespace objects
