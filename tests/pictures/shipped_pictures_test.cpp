// The two pictures the build writes into the show folder, as the program and other tools see them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "curtain/pcx.h"
#include "scan_lines.h"
#include "tests/support/support.h"

namespace pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The parameter is a file name inside the show folder, and each TEST_P below runs once per name.
class ShippedPicture : public ::testing::TestWithParam<const char*> {
 protected:
  std::filesystem::path path() const { return test_support::ShowPath(GetParam()); }
  Bytes bytes() const {
    const std::string s = test_support::ReadFile(path());
    return Bytes(s.begin(), s.end());
  }
};

TEST_P(ShippedPicture, IsAWellFormedVersion5PictureWithBlackFirst) {
  const Bytes file = bytes();
  // A 128-byte header plus marker and palette (1 + 768) is the least a file can hold besides
  // pixels. Stopping here keeps the fixed offsets below in range.
  ASSERT_GT(file.size(), 128u + 769u);
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[2], 1);
  EXPECT_EQ(file[3], 8);
  EXPECT_EQ(pictures_test::Le16(file, 8), 319);
  EXPECT_EQ(pictures_test::Le16(file, 10), 199);
  EXPECT_EQ(file[65], 1);
  EXPECT_EQ(pictures_test::Le16(file, 66), 320);
  EXPECT_EQ(pictures_test::Le16(file, 68), 1);

  const auto decoded = pictures_test::DecodeScanLines(file, 320, 200);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(file.size(), decoded.end + 1 + 768) << "marker and palette must follow the pixels";
  EXPECT_EQ(file[decoded.end], 0x0C);
  const std::size_t palette = decoded.end + 1;
  // The OR is zero only when red, green and blue are all zero.
  EXPECT_EQ(file[palette] | file[palette + 1] | file[palette + 2], 0) << "entry 0 must be black";
  // A real picture, not a blank: it spends most of its palette.
  EXPECT_GE(std::set<std::uint8_t>(decoded.pixels.begin(), decoded.pixels.end()).size(), 200u);
}

// Decodes the same file with two separate decoders, so a disagreement points at the reader or at a
// stream that only one of them accepts.
TEST_P(ShippedPicture, TheProgramsReaderSeesWhatTheFileHolds) {
  const Bytes file = bytes();
  const auto decoded = pictures_test::DecodeScanLines(file, 320, 200);
  ASSERT_EQ(decoded.error, "");

  curtain::Pcx reader;
  curtain::pcx_struct loaded{};
  ASSERT_EQ(reader.load(path().c_str(), &loaded), 0);
  EXPECT_EQ(Bytes(loaded.image, loaded.image + 64000), decoded.pixels);
  // Counted back from the end of the file, where the test above requires the palette to lie.
  const std::size_t palette = file.size() - 768;
  for (int i = 0; i < 768; ++i) EXPECT_EQ(loaded.palette[i], file[palette + i] >> 2) << "byte " << i;
  std::free(loaded.image);
}

// Returns the first executable match in PATH order, or an empty path when there is none or PATH is
// unset. Empty entries are skipped, so the current directory is not searched through them.
std::filesystem::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const auto candidate = std::filesystem::path(dir) / name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Skipped, not failed, on machines without the tool.
TEST_P(ShippedPicture, ImageToolsOpenIt) {
  const auto identify = FindOnPath("identify");
  if (identify.empty()) GTEST_SKIP() << "identify is not on PATH";
  const auto run = test_support::RunProgram(identify, {"-verbose", path().string()}, path().parent_path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Format: PCX"), std::string::npos) << run.out.substr(0, 400);
  EXPECT_NE(run.out.find("Geometry: 320x200+0+0"), std::string::npos);
  EXPECT_NE(run.out.find("Colormap entries: 256"), std::string::npos);
  // A warning on stderr fails the test even when the exit status is 0.
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Both, ShippedPicture, ::testing::Values("presents.pcx", "orrery.pcx"),
                         [](const auto& info) {
                           // Test names may not contain a dot, so "presents.pcx" becomes
                           // "presents".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace pictures
