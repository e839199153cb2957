// The generated ball files: within what the show can draw, and spaced as solid figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

struct P {
  double x, y, z;
};

double Distance(const P& a, const P& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

class BallFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(BallFiles, KeepTheLimitsOfTheShow) {
  const std::string b = test_support::ReadFile(test_support::ShowPath(GetParam()));
  ASSERT_GE(b.size(), 2u);
  auto at = [&b](std::size_t i) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[i]) | (static_cast<std::uint8_t>(b[i + 1]) << 8));
  };
  const int count = at(0);
  ASSERT_GE(count, 1);
  ASSERT_LE(count, 100);
  ASSERT_EQ(b.size(), 2u + 6u * static_cast<std::size_t>(count));

  std::vector<P> balls;
  for (int i = 0; i < count; ++i) {
    const std::size_t o = 2 + 6 * static_cast<std::size_t>(i);
    balls.push_back({static_cast<double>(at(o)), static_cast<double>(at(o + 2)), static_cast<double>(at(o + 4))});
    EXPECT_LE(Distance(balls.back(), {0, 0, 0}), 385.0) << "ball " << i;
  }
  // A sprite is 100 units across at the object's distance: every ball has a neighbour near
  // enough to touch it, and none sits on another.
  for (std::size_t i = 0; i < balls.size(); ++i) {
    double nearest = 1e9;
    for (std::size_t j = 0; j < balls.size(); ++j)
      if (j != i) nearest = std::min(nearest, Distance(balls[i], balls[j]));
    EXPECT_LE(nearest, 120.0) << "ball " << i << " stands apart";
    EXPECT_GE(nearest, 30.0) << "ball " << i << " is hidden in another";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BallFiles,
                         ::testing::Values("man.dot", "coil.dot", "sphere.dot", "emblem.dot"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
