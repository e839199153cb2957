/*
 * Turns a figure of integer points into the bytes of a ball file and stores them, refusing the
 * whole figure when it has too many balls or one lies too far out.
 */
#include "assets/balls/ball_file.h"

#include <stdexcept>
#include <string>

#include "assets/formats/bytes.h"

namespace balls {

std::vector<std::uint8_t> EncodeBallFile(const std::vector<Point>& balls) {
  if (balls.size() > kMaxBalls)
    throw std::invalid_argument(std::to_string(balls.size()) + " balls, more than " +
                                std::to_string(kMaxBalls));
  std::vector<formats::Ball> file;
  file.reserve(balls.size());
  for (const Point& p : balls) {
    // Widened before multiplying, since a coordinate of 50000 squared overflows a 32-bit int.
    const long long r2 = 1LL * p.x * p.x + 1LL * p.y * p.y + 1LL * p.z * p.z;
    if (r2 > 1LL * kMaxRadius * kMaxRadius)
      throw std::invalid_argument("ball (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                  ", " + std::to_string(p.z) + ") lies beyond " +
                                  std::to_string(kMaxRadius) + " units");
    // Within the radius every coordinate fits a 16-bit word.
    file.push_back({static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), static_cast<std::int16_t>(p.z)});
  }
  return formats::EncodeDot(file);
}

void WriteBallFile(const std::filesystem::path& path, const std::vector<Point>& balls) {
  // Encoding comes first, so a refused figure throws before the file is opened and truncated.
  formats::WriteFileBytes(path, EncodeBallFile(balls));
}

}  // namespace balls
