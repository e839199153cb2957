// Ball files of the ball show (.dot): a little-endian signed 16-bit ball count N, then
// x, y, z of each ball as signed 16-bit whole units; 2 + 6 N bytes. Axes as the object
// files': x across (the viewer sees +x on the left), y depth (+y toward the viewer), z up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "assets/formats/findings.h"

namespace formats {

inline constexpr int kMaxBalls = 100;
// Balls within this distance of the origin stay wholly on the screen in every turn.
inline constexpr double kSafeBallRadius = 385;
// The viewer's distance from the origin: a ball this far out reaches the viewer's plane
// in some turn, where the projection divides by zero.
inline constexpr double kViewerDistance = 1024;

using Ball = std::array<std::int16_t, 3>;

struct DotReading {
  std::vector<Ball> balls;
  Findings findings;
  bool complete = false;
};

// Reads the file as far as it can, noting a count outside 0 to 100, a file shorter than
// its count says, bytes after the last ball (a warning), and the balls' distances.
DotReading ReadDot(std::span<const std::uint8_t> bytes);

// Warns about balls farther than 385 units from the origin, and faults those 1024 or
// more away. `place(i)` names ball i for the messages.
void CheckBallDistances(const std::vector<Ball>& balls, const std::function<std::string(std::size_t)>& place,
                        Findings& findings);

// The file's bytes; DataError for more than 100 balls.
std::vector<std::uint8_t> EncodeDot(const std::vector<Ball>& balls);

}  // namespace formats
