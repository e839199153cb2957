// Small conveniences shared by the models.
#pragma once

#include <vector>

#include "assets/objects/mesh.h"
#include "assets/objects/shapes.h"

namespace objects {

// A point given as the viewer sees it with all angles 0: u to the right, v up, and
// `toward` out of the screen.
inline Vec3 Seen(double u, double v, double toward = 0) { return {-u, toward, v}; }

// The frame whose section axes are the viewer's right and up: a section drawn
// counter-clockwise as seen runs toward the viewer.
inline Frame SeenFrame(Vec3 centre = {}) { return {centre, {-1, 0, 0}, {0, 0, 1}}; }

// Adds a face turned so that its normal points along `outward`.
inline void AddFacing(Mesh& mesh, std::vector<int> corners, Vec3 outward, int ramp) {
  std::vector<Vec3> loop;
  for (int c : corners) loop.push_back(mesh.Position(c));
  if (Dot(LoopNormal(loop), outward) < 0) {
    mesh.AddFaceReversed(std::move(corners), ramp);
  } else {
    mesh.AddFace(std::move(corners), ramp);
  }
}

// A frame whose ez runs along `direction` (a unit vector), with `up` fixing the turn.
inline Frame Along(Vec3 centre, Vec3 direction, Vec3 up) {
  const Vec3 ex = Normalize(Cross(up, direction));
  return {centre, ex, Cross(direction, ex)};
}

}  // namespace objects
