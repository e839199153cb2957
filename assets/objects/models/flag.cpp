#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

namespace {

constexpr int kColumns = 12, kRows = 6;
constexpr double kPoleRadius = 16, kPoleBottom = -640, kPoleTop = 400;
constexpr double kClothTop = 380, kClothBottom = -60, kClothLength = 700;
constexpr double kHalfThickness = 4;

// How far the cloth swings toward the viewer at distance u from the pole: a travelling
// wave whose swing grows toward the free end.
double Wave(double u) {
  const double t = u / kClothLength;
  return 80 * t * std::sin(2 * kPi * (1.3 * t - 0.1));
}

}  // namespace

// A chequered flag on a round pole with a gold ball on top; the flag turns about the pole.
// The cloth is a thin slab bent into vertical folds, so each square is flat.
Mesh Flag() {
  Mesh mesh;
  Lathe(mesh, {}, {{0, kPoleBottom}, {kPoleRadius, kPoleBottom}, {kPoleRadius, kPoleTop}, {0, kPoleTop}}, 8,
        Solid(kLightGrey));
  std::vector<std::pair<double, double>> ball;
  for (int k = 0; k <= 6; k++) {
    const double a = -kPi / 2 + kPi * k / 6;
    ball.push_back({k == 0 || k == 6 ? 0 : 34 * std::cos(a), kPoleTop + 26 + 34 * std::sin(a)});
  }
  Lathe(mesh, {}, ball, 8, Solid(kGold));

  // Corner grids of the two sides of the cloth, column by column from the pole.
  int front[kColumns + 1][kRows + 1], back[kColumns + 1][kRows + 1];
  for (int c = 0; c <= kColumns; c++) {
    const double u = kClothLength * c / kColumns;
    for (int r = 0; r <= kRows; r++) {
      const double v = kClothTop + (kClothBottom - kClothTop) * r / kRows;
      front[c][r] = mesh.AddVertex(Seen(u, v, Wave(u) + kHalfThickness));
      back[c][r] = mesh.AddVertex(Seen(u, v, Wave(u) - kHalfThickness));
    }
  }
  for (int c = 0; c < kColumns; c++) {
    for (int r = 0; r < kRows; r++) {
      const int ramp = (c + r) % 2 ? kDarkGrey : kWhite;
      // Row r runs downward, so bottom-left, bottom-right, top-right, top-left is
      // counter-clockwise as seen from the front.
      mesh.AddFace({front[c][r + 1], front[c + 1][r + 1], front[c + 1][r], front[c][r]}, ramp);
      mesh.AddFace({back[c][r], back[c + 1][r], back[c + 1][r + 1], back[c][r + 1]}, ramp);
    }
    AddFacing(mesh, {front[c][0], front[c + 1][0], back[c + 1][0], back[c][0]}, {0, 0, 1}, kWhite);
    AddFacing(mesh, {front[c][kRows], front[c + 1][kRows], back[c + 1][kRows], back[c][kRows]}, {0, 0, -1},
              kColumns % 2 == c % 2 ? kWhite : kDarkGrey);
  }
  for (int r = 0; r < kRows; r++) {
    AddFacing(mesh, {front[kColumns][r], front[kColumns][r + 1], back[kColumns][r + 1], back[kColumns][r]},
              {-1, 0, 0}, kWhite);
    AddFacing(mesh, {front[0][r], front[0][r + 1], back[0][r + 1], back[0][r]}, {1, 0, 0}, kWhite);
  }
  return mesh;
}

}  // namespace objects
