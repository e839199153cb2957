// The angle steps of the sequences and their wrap at the full turn.
#include <gtest/gtest.h>

#include "marbles/sequences.h"

namespace {

TEST(AdvanceAngle, StepsAndWrapsAtTheFullTurn) {
  struct Case {
    std::int16_t angle, step, expected;
  };
  for (const Case c : {Case{0, 6, 6}, Case{360, 8, 368}, Case{713, 6, 719}, Case{714, 6, 0},
                       Case{714, 8, 2}, Case{712, 8, 0}, Case{719, 3, 2}, Case{716, 4, 0}}) {
    std::int16_t angle = c.angle;
    marbles::AdvanceAngle(angle, c.step);
    EXPECT_EQ(angle, c.expected) << c.angle << " + " << c.step;
  }
}

}  // namespace
