// Broken pictures against curtain: cuts of the show's pictures and of a small picture
// through the reader, and a table of hostile files through the whole program. A picture
// that ends inside its pixels, or is too short for its palette, fails the load: the
// program says so and ends with status 0, exactly as when the file is missing.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "curtain/pcx.h"
#include "tests/hostile/hostile.h"

namespace {

using hostile::Files;
using hostile::Special;

const std::vector<std::string>& kPictures = test_support::ShowDataFiles("curtain");
constexpr std::size_t kPaletteTail = 1 + curtain::PALETTE_SIZE;  // marker byte and palette

// A small but complete picture: the header, runs of 256 and of 1, single pixels, and a
// palette; its pixel stream ends where the marker byte begins.
std::string SmallPicture() {
  std::string b(curtain::PCX_HEADER_SIZE, '\0');
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[8] = 0x3F, b[9] = 1, b[10] = static_cast<char>(199), b[65] = 1, b[66] = 0x40, b[67] = 1;
  for (int i = 0; i < 249; ++i) b += {'\xC0', static_cast<char>(i)};  // 63744 pixels
  b += {'\xC1', '\xC5'};                                              // one pixel of 0xC5
  for (int i = 0; i < 255; ++i) b += static_cast<char>(i % 0xC0);     // the last 255
  b += '\x0C';
  for (int i = 0; i < curtain::PALETTE_SIZE; ++i) b += static_cast<char>(i * 3);
  return b;
}

struct Load {
  int result;
  std::vector<unsigned char> image;  // empty unless loaded
  unsigned char palette[curtain::PALETTE_SIZE];
};

Load LoadBytes(const std::filesystem::path& path, const std::string& bytes) {
  test_support::WriteFile(path, bytes);
  curtain::pcx_struct pcx{};
  std::memset(pcx.palette, 0x3D, sizeof pcx.palette);  // the previous picture's colours
  curtain::Pcx reader;
  Load load;
  load.result = reader.load(path.c_str(), &pcx);
  if (load.result == 0) load.image.assign(pcx.image, pcx.image + curtain::IMAGE_SIZE);
  std::memcpy(load.palette, pcx.palette, sizeof load.palette);
  std::free(pcx.image);
  return load;
}

// Cuts of a picture whose pixel stream ends `tail` bytes before its end, at the given
// lengths: shorter than the stream fails and keeps the palette; from the end of the
// stream on, the picture loads whole, its palette read from the last 768 bytes.
void CheckCuts(const std::string& bytes, const std::vector<std::size_t>& lengths) {
  test_support::TempDir dir;
  const std::size_t stream_end = bytes.size() - kPaletteTail;
  const Load whole = LoadBytes(dir / "whole.pcx", bytes);
  ASSERT_EQ(whole.result, 0);
  int wrong = 0;
  for (const std::size_t length : lengths) {
    const std::string cut = bytes.substr(0, length);
    const Load load = LoadBytes(dir / "cut.pcx", cut);
    bool right;
    if (length < stream_end) {
      right = load.result == -1 &&
              std::all_of(std::begin(load.palette), std::end(load.palette), [](unsigned char c) { return c == 0x3D; });
    } else {
      right = load.result == 0 && load.image == whole.image;
      for (int c = 0; right && c < curtain::PALETTE_SIZE; ++c) {
        right = load.palette[c] == static_cast<unsigned char>(cut[length - curtain::PALETTE_SIZE + c]) >> 2;
      }
    }
    if (!right && ++wrong <= 5) ADD_FAILURE() << "cut at " << length << " of " << bytes.size() << ": result " << load.result;
  }
}

TEST(PictureCuts, EveryCutOfASmallPicture) {
  const std::string bytes = SmallPicture();
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= bytes.size(); ++length) lengths.push_back(length);
  CheckCuts(bytes, lengths);
}

class ShowPictureCuts : public ::testing::TestWithParam<std::string> {};

// Every cut in the first and last few kilobytes, and a spread in between (decoding a
// whole picture for each of its 50 000 cuts would take minutes under the sanitizers).
TEST_P(ShowPictureCuts, CutsAcrossTheFile) {
  const std::string bytes = hostile::ShowFile(GetParam());
  ASSERT_GT(bytes.size(), 8192u);
  ASSERT_EQ(bytes[bytes.size() - kPaletteTail], '\x0C') << "the palette marker";
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    if (length < 2048 || length + 3072 > bytes.size() || length % 257 == 0) lengths.push_back(length);
  }
  CheckCuts(bytes, lengths);
}

INSTANTIATE_TEST_SUITE_P(ShowFiles, ShowPictureCuts, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return info.param.substr(0, info.param.find('.')); });

struct HostilePicture {
  const char* name;
  std::function<std::string(const std::string&)> make;
  std::optional<Special> special;
};

auto Cut(std::function<std::size_t(const std::string&)> length) {
  return [=](const std::string& b) { return b.substr(0, length(b)); };
}

std::vector<HostilePicture> HostilePictures() {
  return {
      {"empty", Cut([](const std::string&) { return 0; }), {}},
      {"header_only", Cut([](const std::string&) { return curtain::PCX_HEADER_SIZE; }), {}},
      {"half", Cut([](const std::string& b) { return b.size() / 2; }), {}},
      {"last_pixel_byte_missing", Cut([](const std::string& b) { return b.size() - kPaletteTail - 1; }), {}},
      {"pixels_but_no_room_for_a_palette",
       [](const std::string& b) {
         std::string s = b.substr(0, curtain::PCX_HEADER_SIZE);
         for (int i = 0; i < 250; ++i) s += {'\xC0', '\x01'};
         return s;
       },
       {}},
      {"folder", nullptr, Special::Folder},
      {"unreadable", nullptr, Special::Unreadable},
      {"broken_link", nullptr, Special::BrokenLink},
  };
}

struct PictureCase {
  std::string file;
  HostilePicture picture;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.file << " " << c.picture.name; }

std::vector<PictureCase> PictureCases() {
  std::vector<PictureCase> cases;
  for (const std::string& file : kPictures) {
    for (const HostilePicture& p : HostilePictures()) cases.push_back({file, p});
  }
  return cases;
}

class HostilePictureRun : public ::testing::TestWithParam<PictureCase> {};

const hostile::Run& ShowWithout(const std::string& file) {
  static std::map<std::string, hostile::Run> runs;
  if (!runs.contains(file)) {
    Files files = hostile::ShowFiles(kPictures);
    files.contents.erase(file);
    runs[file] = hostile::RunHeadless("curtain", files);
  }
  return runs[file];
}

TEST_P(HostilePictureRun, EndsWithTheMessageAsIfTheFileWereMissing) {
  const PictureCase& c = GetParam();
  if (c.picture.special == Special::Unreadable && hostile::RunningAsRoot()) {
    GTEST_SKIP() << "running as root: no permission keeps a file from being read";
  }
  Files files = hostile::ShowFiles(kPictures);
  if (c.picture.make) files.contents[c.file] = c.picture.make(files.contents[c.file]);
  if (c.picture.special) files.special[c.file] = *c.picture.special;

  const hostile::Run run = hostile::RunHeadless("curtain", files);
  EXPECT_EQ(run.result.status, test_support::kBadDataStatus);
  const std::vector<std::string> said = hostile::NonBlankLines(run.result.err);
  ASSERT_EQ(said.size(), 1u) << run.result.err;
  EXPECT_EQ(said[0].rfind("curtain: data file " + c.file + " ", 0), 0u) << said[0];
  EXPECT_EQ(run.result.out, "Sorry but couldn't load PCX file.\n\n");

  const hostile::Run& expected = ShowWithout(c.file);
  ASSERT_EQ(expected.result.out, "Sorry but couldn't load PCX file.\n\n");
  EXPECT_EQ(hostile::FrameDifference(run.frames, expected.frames), "");
  if (c.file == "orrery.pcx") {
    EXPECT_GT(run.frames.size(), 300u) << "the first picture runs its course";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePictureRun, ::testing::ValuesIn(PictureCases()), [](const auto& info) {
  return info.param.file.substr(0, info.param.file.find('.')) + "_" + info.param.picture.name;
});

}  // namespace
