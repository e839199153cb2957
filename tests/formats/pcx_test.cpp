// PCX pictures: encoding that the show's own reader takes back exactly, the header
// fields writers choose, and every fault of a broken file with its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "assets/formats/pcx.h"
#include "curtain/pcx.h"
#include "tests/formats/test_data.h"
#include "tests/support/support.h"

namespace formats {
namespace {

using formats_test::Describe;
using formats_test::Has;
using Kind = Finding::Kind;

using Bytes = std::vector<std::uint8_t>;

// The parentheses pick the vector constructor that takes a count and a value; braces would mean a
// list of two bytes.
Bytes Repeat(int count, std::uint8_t value) { return Bytes(static_cast<std::size_t>(count), value); }

struct LineCase {
  const char* name;
  Bytes line;
  Bytes code;
};

TEST(EncodePcxLine, CodesRunsAndLiterals) {
  // A run is the byte 0xC0 + length followed by the value, so two fives become C2 05, and the
  // longest length is 63 (0xFF). A byte of 0xC0 or more would be read as a run, so such a value
  // needs a run even when it stands alone: 64 times 0xC5 ends in C1 C5, while 64 nines end in a
  // plain 9.
  const LineCase cases[] = {
      {"literals below 0xC0 stand for themselves", {0x00, 0x01, 0xBF}, {0x00, 0x01, 0xBF}},
      {"a repeat of two is a run", {5, 5, 6}, {0xC2, 5, 6}},
      {"a single 0xC0 is a run of one", {0xC0}, {0xC1, 0xC0}},
      {"a single 0xFF is a run of one", {7, 0xFF, 7}, {7, 0xC1, 0xFF, 7}},
      {"63 is the longest run", Repeat(63, 9), {0xFF, 9}},
      {"64 is a run and a literal", Repeat(64, 9), {0xFF, 9, 9}},
      {"65 is two runs", Repeat(65, 9), {0xFF, 9, 0xC2, 9}},
      {"a long run of a high value", Repeat(64, 0xC5), {0xFF, 0xC5, 0xC1, 0xC5}},
      {"126 is two full runs", Repeat(126, 0), {0xFF, 0, 0xFF, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodePcxLine(c.line.data(), static_cast<int>(c.line.size())), c.code) << c.name;
  }
}

// Only the header fields a writer asks for are filled: the palette's first 16 colours
// (bytes 16-63) and the screen size (bytes 70-73); the rest of the header stays the same.
TEST(PcxEncode, HeaderExtrasFillOnlyTheirOwnFields) {
  Picture picture;
  // The size is set away from 320 x 200 to give the screen size field its own values; the pixels
  // must then number 4 * 2 = 8.
  picture.width = 4;
  picture.height = 2;
  picture.pixels = Bytes(8, 3);
  // Counting from 1 makes the first 48 palette bytes 1 to 48, none of them zero, so a filled
  // colour field differs from an empty one at every byte.
  for (std::size_t i = 0; i < kPcxPaletteSize; i++) picture.palette[i] = static_cast<std::uint8_t>(i + 1);
  // The file with no extras is the baseline that each case is compared with.
  const Bytes plain = EncodePcx(picture, {});
  struct Case {
    const char* name;
    PcxHeaderExtras extras;
    std::size_t from, to;  // the header bytes it fills
  };
  // The first flag asks for the colours and the second for the screen size. The ranges leave out
  // their end: 16 colours of 3 bytes fill 16 to 63, and two words fill 70 to 73.
  const Case cases[] = {{"first 16 colours", {true, false}, 16, 64}, {"screen size", {false, true}, 70, 74}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = EncodePcx(picture, c.extras);
    // Stops the test on a difference in size, because the loop below uses one index for both
    // files.
    ASSERT_EQ(file.size(), plain.size());
    for (std::size_t i = 0; i < file.size(); i++) {
      if (i < c.from || i >= c.to) {
        EXPECT_EQ(file[i], plain[i]) << "byte " << i;
      }
    }
    // The fields must be zero in the baseline, which shows that they stay empty unless asked for.
    for (std::size_t i = c.from; i < c.to; i++) EXPECT_EQ(plain[i], 0) << "byte " << i;
  }
  const Bytes colours = EncodePcx(picture, {true, false});
  EXPECT_TRUE(std::equal(colours.begin() + 16, colours.begin() + 64, picture.palette.begin()));
  const Bytes screen = EncodePcx(picture, {false, true});
  // Width 4 and height 2 as 16-bit words, low byte first.
  EXPECT_EQ(Bytes(screen.begin() + 70, screen.begin() + 74), (Bytes{4, 0, 2, 0}));
}

// Stripes, a gradient of every index (0xC0 and up included) and long runs.
Picture TestPicture() {
  Picture p;
  for (std::size_t i = 0; i < kPicturePixels; i++) {
    const std::size_t x = i % kPictureWidth, y = i / kPictureWidth;
    // Rows 0 to 49 are the gradient, where x runs to 319 and so passes through all 256 values.
    // Rows 50 to 99 are stripes 70 pixels wide with the values 0, 60, 120, 180 and 240. From row
    // 100 on, each row is one value from 0xC0 to 0xC2, a run of 320 that has to be split.
    p.pixels[i] = static_cast<std::uint8_t>(y < 50 ? (x + y) % 256 : y < 100 ? (x / 70) * 60 : 0xC0 + y % 3);
  }
  // The palette falls from 255 to 0 three times over its 768 bytes, so a shifted or swapped colour
  // component shows up.
  for (std::size_t i = 0; i < kPcxPaletteSize; i++) p.palette[i] = static_cast<std::uint8_t>(255 - i % 256);
  return p;
}

TEST(PcxEncode, ReadsBackToTheSamePicture) {
  const Picture picture = TestPicture();
  const PcxReading r = ReadPcx(EncodePcx(picture, {}));
  EXPECT_TRUE(r.usable);
  // Warnings count here as well as faults, so the encoder's output must draw no remark from the
  // reader.
  EXPECT_TRUE(r.findings.All().empty()) << Describe(r.findings);
  EXPECT_EQ(r.picture.pixels, picture.pixels);
  EXPECT_EQ(r.picture.palette, picture.palette);
}

TEST(PcxEncode, TheShowsReaderLoadsItExactly) {
  const Picture picture = TestPicture();
  test_support::TempDir dir;
  const std::vector<std::uint8_t> encoded = EncodePcx(picture, {});
  const std::string bytes(encoded.begin(), encoded.end());
  test_support::WriteFile(dir / "test.pcx", bytes);
  curtain::Pcx reader;
  curtain::pcx_struct loaded{};
  // Zero means the load succeeded. The test must stop otherwise, since the lines below read
  // through loaded.image.
  ASSERT_EQ(reader.load((dir / "test.pcx").c_str(), &loaded), 0);
  EXPECT_TRUE(std::equal(picture.pixels.begin(), picture.pixels.end(), loaded.image));
  // The show's reader keeps 6 bits of each colour component, so 255 in the file arrives as 63.
  for (std::size_t i = 0; i < kPcxPaletteSize; i++) EXPECT_EQ(loaded.palette[i], picture.palette[i] >> 2) << i;
  // The caller owns the loaded pixels and releases them with free, not delete. The checks above
  // are EXPECTs, so this line is reached even when they fail.
  std::free(loaded.image);
}

TEST(PcxEncode, HeaderAndRuns) {
  Picture picture;
  std::fill(picture.pixels.begin(), picture.pixels.end(), 7);
  picture.pixels[0] = 0xC5;  // a high value alone must be written as a run of one
  const auto bytes = EncodePcx(picture, {});
  // The last eight bytes are the window as four words, low byte first: 0, 0, then 0x013F = 319 and
  // 0x00C7 = 199, the last column and row rather than the size.
  const std::vector<std::uint8_t> header_start{0x0A, 5, 1, 8, 0, 0, 0, 0, 0x3F, 0x01, 0xC7, 0};
  EXPECT_TRUE(std::equal(header_start.begin(), header_start.end(), bytes.begin()));
  EXPECT_EQ(bytes[65], 1);
  EXPECT_EQ(bytes[66] | bytes[67] << 8, 320);
  EXPECT_EQ(bytes[68], 1);
  // Line 0: (C1 C5), 319 sevens as 5 runs of 63 and one of 4; every other line 5 x 63 + 5.
  const std::vector<std::uint8_t> line0{0xC1, 0xC5, 0xFF, 7, 0xFF, 7, 0xFF, 7, 0xFF, 7, 0xFF, 7, 0xC4, 7};
  EXPECT_TRUE(std::equal(line0.begin(), line0.end(), bytes.begin() + 128));
  const std::vector<std::uint8_t> line1{0xFF, 7, 0xFF, 7, 0xFF, 7, 0xFF, 7, 0xFF, 7, 0xC5, 7};
  EXPECT_TRUE(std::equal(line1.begin(), line1.end(), bytes.begin() + 128 + 14));
  EXPECT_EQ(bytes.size(), 128 + 14 + 199 * 12 + 1 + 768u);
  // The marker stands just before the 768 palette bytes, so it is the 769th byte from the end.
  EXPECT_EQ(bytes[bytes.size() - 769], 0x0C);
}

// A file from parts: a valid header (changed by `edit`), the data, the marker, a palette.
std::vector<std::uint8_t> Pcx(const std::vector<std::uint8_t>& data, const std::function<void(std::vector<std::uint8_t>&)>& edit = {},
                              int marker = 0x0C, bool palette = true) {
  // The header comes from the encoder itself, so a case breaks only what its own edit changes. The
  // resize then drops the encoded pixels and the palette behind the first 128 bytes.
  std::vector<std::uint8_t> header = EncodePcx(Picture(), {});
  header.resize(128);
  // An empty function means the header stays valid; calling it without this test would throw.
  if (edit) edit(header);
  std::vector<std::uint8_t> file = header;
  file.insert(file.end(), data.begin(), data.end());
  // Leaving out the palette leaves out the marker too, so the file then ends with the picture
  // data.
  if (palette) {
    file.push_back(static_cast<std::uint8_t>(marker));
    file.insert(file.end(), 768, 0);
  }
  return file;
}

// Pixel data of all zeros: every line five runs of 63 and one of 5.
std::vector<std::uint8_t> ZeroLines(int lines) {
  // Each line takes 12 bytes for 5 * 63 + 5 = 320 pixels. With 200 lines the data is 2400 bytes,
  // which puts the marker at byte 128 + 2400 = 2528; the places in the table below follow from
  // this.
  std::vector<std::uint8_t> data;
  for (int y = 0; y < lines; y++) {
    for (int r = 0; r < 5; r++) data.insert(data.end(), {0xFF, 0});
    data.insert(data.end(), {0xC5, 0});
  }
  return data;
}

// Usable is checked apart from the faults: a wrong manufacturer byte is a fault but still leaves a
// usable picture, while 4 bits per pixel does not.
struct BrokenPcx {
  const char* name;
  std::vector<std::uint8_t> bytes;
  Kind kind;
  const char* where;
  const char* what;
  bool usable;
};

class PcxFaults : public testing::TestWithParam<BrokenPcx> {};

TEST_P(PcxFaults, FoundWithTheirPlace) {
  const BrokenPcx& c = GetParam();
  const PcxReading r = ReadPcx(c.bytes);
  EXPECT_TRUE(Has(r.findings, c.kind, c.where, c.what)) << Describe(r.findings);
  EXPECT_EQ(r.usable, c.usable);
}

// The lambda copies both arguments, because it runs inside Pcx after this function has returned.
auto Set(std::size_t at, std::uint8_t value) {
  return [=](std::vector<std::uint8_t>& h) { h[at] = value; };
}

INSTANTIATE_TEST_SUITE_P(
    Table, PcxFaults,
    testing::Values(
        BrokenPcx{"ShorterThanHeader", std::vector<std::uint8_t>(100, 0x0A), Kind::kFault, "byte 100", "shorter than the 128-byte header", false},
        BrokenPcx{"NotPcx", Pcx(ZeroLines(200), Set(0, 0x89)), Kind::kFault, "byte 0", "manufacturer byte is 0x89", true},
        BrokenPcx{"Version3", Pcx(ZeroLines(200), Set(1, 3)), Kind::kFault, "byte 1", "version 3; a 256-colour palette needs version 5", true},
        BrokenPcx{"Unencoded", Pcx(ZeroLines(200), Set(2, 0)), Kind::kFault, "byte 2", "encoding 0", true},
        BrokenPcx{"FourBits", Pcx(ZeroLines(200), Set(3, 4)), Kind::kFault, "byte 3", "4 bits per pixel", false},
        BrokenPcx{"OtherSize", Pcx(ZeroLines(200), [](auto& h) { h[8] = 0x7F; h[9] = 2; h[10] = 0xDF; h[11] = 1; }), Kind::kFault,
                  "byte 4", "the picture is 640 x 480 (window 0,0 to 639,479); the show takes 320 x 200", false},
        BrokenPcx{"ThreePlanes", Pcx(ZeroLines(200), Set(65, 3)), Kind::kFault, "byte 65", "3 colour planes", false},
        BrokenPcx{"PaddedLines", Pcx(ZeroLines(200), Set(66, 0x42)), Kind::kFault, "byte 66", "322 bytes per scan line", false},
        BrokenPcx{"PaletteType", Pcx(ZeroLines(200), Set(68, 0)), Kind::kWarning, "byte 68", "palette type 0", true},
        BrokenPcx{"NoMarker", Pcx(ZeroLines(200), {}, 0x00), Kind::kFault, "byte 2528", "the palette marker is 0x00, not 0x0C", true},
        BrokenPcx{"NoPalette", Pcx(ZeroLines(8), {}, 0x0C, false), Kind::kFault, "byte 224", "too short for a header, the 0x0C marker and a 768-byte palette", false},
        BrokenPcx{"DataEndsEarly", Pcx(ZeroLines(199)), Kind::kFault, "byte 2516", "the picture data ends after 63680 of 64000 pixels and runs into the palette", false},
        BrokenPcx{"EndsInsideRun", Pcx([] { auto d = ZeroLines(199); d.insert(d.end(), {0xFF, 0, 0xFF}); return d; }()), Kind::kFault,
                  "byte 2518", "ends inside a run, after 63743 of 64000 pixels", false},
        BrokenPcx{"ZeroLengthRun", Pcx([] { auto d = ZeroLines(200); d.insert(d.begin(), {0xC0, 9}); return d; }()), Kind::kFault,
                  "byte 128", "a run of length 0 (0xC0), which the show reads as 256 pixels", true},
        BrokenPcx{"RunAcrossLines", Pcx([] { auto d = ZeroLines(200); d[10] = 0xC6; d[12] = 0xFE; return d; }()), Kind::kFault,
                  "byte 138", "a run crosses from scan line 0 into the next", true},
        BrokenPcx{"RunPastTheEnd", Pcx([] { auto d = ZeroLines(200); d[d.size() - 2] = 0xC9; return d; }()), Kind::kFault,
                  "byte 2526", "a run of 9 goes 4 pixels past the end of the picture", true},
        BrokenPcx{"BytesBeforeThePalette", Pcx([] { auto d = ZeroLines(200); d.insert(d.end(), {1, 2, 3}); return d; }()), Kind::kWarning,
                  "byte 2528", "3 bytes between the end of the picture data and the palette marker", true}),
    [](const testing::TestParamInfo<BrokenPcx>& info) { return info.param.name; });

TEST(PcxRead, ManyRunsAcrossLinesAreCountedNotListed) {
  // One stream of runs of 63 from the first pixel to the last, as careless writers do.
  std::vector<std::uint8_t> data;
  for (int produced = 0; produced < 64000; produced += 63) data.insert(data.end(), {0xFF, 5});
  const PcxReading r = ReadPcx(Pcx(data));
  int listed = 0;
  // Counts only the findings for single runs; the summary is worded "cross the end of a scan line"
  // and does not match.
  for (const Finding& f : r.findings.All()) listed += f.what.find("crosses from scan line") != std::string::npos ? 1 : 0;
  EXPECT_EQ(listed, 3);
  // The empty place matches any place, so only the kind and the text of the summary are checked.
  EXPECT_TRUE(Has(r.findings, Kind::kFault, "", "more runs cross the end of a scan line")) << Describe(r.findings);
  EXPECT_TRUE(r.usable);
  // The last pixel is filled although the run that covers it is too long.
  EXPECT_EQ(r.picture.pixels[63999], 5);
}

}  // namespace
}  // namespace formats
