// The poses of the show's twelve object sequences, frame by frame, so that an object can
// be judged along the very path it travels.
#pragma once

#include <string>
#include <vector>

#include "assets/objects/preview/render.h"

namespace objects::preview {

struct Sequence {
  std::string file;         // the object file the sequence shows
  std::vector<Pose> poses;  // one per displayed frame
  bool shifts_pivot = false;  // the car sequence moves vertices 0 to 164 before it starts
};

// The twelve sequences in show order.
std::vector<Sequence> ShowSequences();

// The car sequence's pivot shift: x - 400 and z + 200 on vertices 0 to 164.
void ShiftCarPivot(formats::TslObject& object);

}  // namespace objects::preview
