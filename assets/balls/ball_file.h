// The ball files of the show, written only when every ball of a figure is drawn whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/formats/dot.h"

namespace balls {

struct Point {
  int x = 0;  // across; at rest the viewer sees +x on the left
  int y = 0;  // depth; +y is toward the viewer
  int z = 0;  // up
};

// What the show can draw: at most this many balls, none farther from the origin than the
// radius (so that every sprite stays on the screen in every turn).
inline constexpr std::size_t kMaxBalls = formats::kMaxBalls;
inline constexpr int kMaxRadius = static_cast<int>(formats::kSafeBallRadius);

// The file's bytes; throws std::invalid_argument for a figure outside the limits.
std::vector<std::uint8_t> EncodeBallFile(const std::vector<Point>& balls);
void WriteBallFile(const std::filesystem::path& path, const std::vector<Point>& balls);

}  // namespace balls
