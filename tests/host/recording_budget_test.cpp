// How a recording shares the machine: the processes and threads fit the memory, use the
// cores, and take threads only where the memory holds fewer processes than cores.
#include <gtest/gtest.h>

#include "host/capture/recording_budget.h"

namespace host {
namespace {

using video::Quality;
constexpr std::int64_t kMB = 1 << 20;

struct ShareCase {
  const char* what;
  int scale;
  Quality quality;
  int cores, most;
  std::int64_t memory;
};

class RecordingShareTest : public testing::TestWithParam<ShareCase> {};

TEST_P(RecordingShareTest, FitsTheMemoryAndKeepsTheCoresBusy) {
  const ShareCase& c = GetParam();
  const RecordingShare share = ShareMachine(c.scale, c.quality, c.cores, c.most, c.memory);
  ASSERT_GE(share.processes, 1);
  ASSERT_GE(share.threads, 1);
  EXPECT_LE(share.processes, c.most);
  const std::int64_t each = RecordingMemory(c.scale, c.quality, BudgetEncoder(c.scale, c.quality, share.threads));
  if (share.processes > 1) {
    EXPECT_LE(share.processes * each, c.memory);
  }
  // Threads are for cores the memory leaves without a process of their own.
  if (share.processes >= c.cores) {
    EXPECT_EQ(share.threads, 1);
  }
  if (share.threads > 1) {
    EXPECT_LT(share.processes, c.cores);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, RecordingShareTest,
    testing::Values(ShareCase{"scale4_15cores", 4, Quality::kShare, 15, 16, 2000 * kMB},
                    ShareCase{"scale9_15cores", 9, Quality::kShare, 15, 16, 2000 * kMB},
                    ShareCase{"scale9_little_memory", 9, Quality::kShare, 15, 16, 300 * kMB},
                    ShareCase{"scale4_2cores", 4, Quality::kShare, 2, 3, 2000 * kMB},
                    ShareCase{"lossless_15cores", 1, Quality::kLossless, 15, 16, 2000 * kMB},
                    ShareCase{"jobs_1", 4, Quality::kShare, 1, 1, 2000 * kMB}),
    [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.what); });

TEST(RecordingShare, MemoryBoundShowsTakeThreadsAndSmallOnesAProcessACore) {
  // Scale 9 in 2 GB: a few processes, each with slice threads for the cores left over.
  const RecordingShare large = ShareMachine(9, Quality::kShare, 15, 16, 2000 * kMB);
  EXPECT_LT(large.processes, 15);
  EXPECT_GT(large.threads, 1);
  // Lossless at scale 1 fits a process a core, and one more.
  const RecordingShare small = ShareMachine(1, Quality::kLossless, 15, 16, 2000 * kMB);
  EXPECT_EQ(small.processes, 16);
  EXPECT_EQ(small.threads, 1);
  // A scale 4 recording stays within 150 MB a process, whatever its threads.
  const RecordingShare usual = ShareMachine(4, Quality::kShare, 15, 16, 2000 * kMB);
  EXPECT_LE(RecordingMemory(4, Quality::kShare, BudgetEncoder(4, Quality::kShare, usual.threads)), 150 * kMB);
}

}  // namespace
}  // namespace host
