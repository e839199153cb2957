#include "assets/balls/ball_file.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace balls {

namespace {

void PutInt16(std::vector<std::uint8_t>& out, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

}  // namespace

std::vector<std::uint8_t> EncodeBallFile(const std::vector<Point>& balls) {
  if (balls.size() > kMaxBalls)
    throw std::invalid_argument(std::to_string(balls.size()) + " balls, more than " +
                                std::to_string(kMaxBalls));
  std::vector<std::uint8_t> out;
  out.reserve(2 + 6 * balls.size());
  PutInt16(out, static_cast<int>(balls.size()));
  for (const Point& p : balls) {
    const long long r2 = 1LL * p.x * p.x + 1LL * p.y * p.y + 1LL * p.z * p.z;
    if (r2 > 1LL * kMaxRadius * kMaxRadius)
      throw std::invalid_argument("ball (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                  ", " + std::to_string(p.z) + ") lies beyond " +
                                  std::to_string(kMaxRadius) + " units");
    PutInt16(out, p.x);
    PutInt16(out, p.y);
    PutInt16(out, p.z);
  }
  return out;
}

void WriteBallFile(const std::filesystem::path& path, const std::vector<Point>& balls) {
  const std::vector<std::uint8_t> bytes = EncodeBallFile(balls);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace balls
