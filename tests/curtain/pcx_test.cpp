// The PCX reader against small files written byte by byte.
#include "curtain/pcx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/curtain/pcx_fixture.h"
#include "tests/support/support.h"

namespace curtain_test {
namespace {

using curtain::Pcx;
using curtain::pcx_struct;
using test_support::TempDir;

// Pixel values 0..0xBF, which the stream can carry as single bytes.
std::uint8_t Literal(int i) { return static_cast<std::uint8_t>(i % 0xC0); }

void AppendLiterals(Bytes& stream, int from, int count) {
  for (int i = from; i < from + count; ++i) stream.push_back(Literal(i));
}

// Fills whatever is left of the picture with `value` by runs of 256, overshooting on
// purpose: the decoder must cut the last run at the end of the picture.
void AppendFill(Bytes& stream, std::uint8_t value) {
  for (int i = 0; i < 251; ++i) {
    stream.push_back(0xC0);
    stream.push_back(value);
  }
}

Bytes Repeated(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// A record whose every byte is 0x5A and whose image points to a sentinel, so that any
// change made by a load is visible.
struct Record {
  pcx_struct pcx;
  unsigned char sentinel[1] = {0};
  Record() {
    std::memset(&pcx, 0x5A, sizeof pcx);
    pcx.image = sentinel;
  }
  ~Record() {
    if (pcx.image != sentinel) std::free(pcx.image);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  Bytes image() const { return Bytes(pcx.image, pcx.image + kPixels); }
  Bytes palette() const { return Bytes(pcx.palette, pcx.palette + 768); }
};

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class PcxTest : public ::testing::Test {
 protected:
  // Writes the file and loads it into `record`; checks that the file was closed.
  int Load(const Bytes& file, Record& record, const std::string& name = "picture.pcx") {
    WriteFile(dir_ / name, file);
    return LoadPath(dir_ / name, record);
  }
  int LoadPath(const std::filesystem::path& path, Record& record) {
    const int before = OpenDescriptors();
    const int result = loader_.load(path.c_str(), &record.pcx);
    EXPECT_EQ(OpenDescriptors(), before) << "the file was left open";
    return result;
  }

  TempDir dir_;
  Pcx loader_;
};

struct DecodeCase {
  const char* name;
  Bytes stream;    // the pixel data as it stands in the file
  Bytes expected;  // the 64000 decoded pixels
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  {
    // (0xC2, v) pairs for more than the whole picture: the extra pairs are not pixels.
    DecodeCase c{"PairsOfTwoFillThePictureAndTheRestIsIgnored", {}, Repeated(kPixels, 0x37)};
    for (int i = 0; i < 40000; ++i) {
      c.stream.push_back(0xC2);
      c.stream.push_back(0x37);
    }
    cases.push_back(c);
  }
  {
    // Values 0xC0 and up can only be stored as runs: (0xC1, v) is one pixel v.
    DecodeCase c{"RunOfOneCarriesHighValues", {0xC1, 0xC0, 0xC1, 0xFF, 0x05, 0xBF, 0xC1, 0x00}, {}};
    c.expected = {0xC0, 0xFF, 0x05, 0xBF, 0x00};
    AppendFill(c.stream, 0x11);
    c.expected.resize(kPixels, 0x11);
    cases.push_back(c);
  }
  {
    // The count byte 0xC0 counts 0, which wraps to 256 copies.
    DecodeCase c{"CountZeroGivesTwoHundredFiftySixCopies", {0xC0, 0x09}, Repeated(256, 0x09)};
    AppendFill(c.stream, 0x0A);
    c.expected.resize(kPixels, 0x0A);
    cases.push_back(c);
  }
  {
    // A run of 63 starting 10 pixels before the end gives 10 pixels; whatever follows in
    // the file (here a run that would be visible) is not decoded.
    DecodeCase c{"RunReachingTheEndIsCut", {}, {}};
    AppendLiterals(c.stream, 0, kPixels - 10);
    AppendLiterals(c.expected, 0, kPixels - 10);
    c.stream.insert(c.stream.end(), {0xFF, 0x42, 0xC5, 0x99});
    c.expected.resize(kPixels, 0x42);
    cases.push_back(c);
  }
  {
    // The stream is not split into scan lines: a run goes on from one row into the next.
    DecodeCase c{"RunsCrossScanLines", {}, {}};
    AppendLiterals(c.stream, 0, 300);
    AppendLiterals(c.expected, 0, 300);
    c.stream.insert(c.stream.end(), {0xFF, 0x07});
    c.expected.resize(363, 0x07);
    AppendFill(c.stream, 0x08);
    c.expected.resize(kPixels, 0x08);
    cases.push_back(c);
  }
  {
    // The count byte is the last byte of one 5120-byte read, its value the first of the next.
    DecodeCase c{"RunSplitAcrossReads", {}, {}};
    AppendLiterals(c.stream, 0, curtain::BUFLEN - 1);
    AppendLiterals(c.expected, 0, curtain::BUFLEN - 1);
    c.stream.insert(c.stream.end(), {0xC5, 0x21});
    c.expected.resize(c.expected.size() + 5, 0x21);
    AppendLiterals(c.stream, 0, 20000);
    AppendLiterals(c.expected, 0, 20000);
    AppendFill(c.stream, 0x30);
    c.expected.resize(kPixels, 0x30);
    cases.push_back(c);
  }
  {
    // A whole picture of single bytes: 64000 bytes of stream, thirteen reads.
    DecodeCase c{"LiteralsOnly", {}, {}};
    AppendLiterals(c.stream, 0, kPixels);
    AppendLiterals(c.expected, 0, kPixels);
    cases.push_back(c);
  }
  return cases;
}

class PcxDecodeTest : public PcxTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(PcxDecodeTest, DecodesTheStreamAndReadsThePalette) {
  const DecodeCase& c = GetParam();
  ASSERT_EQ(c.expected.size(), static_cast<std::size_t>(kPixels));
  Record record;
  ASSERT_EQ(Load(PcxFile(c.stream, RampPalette()), record), 0);
  ASSERT_NE(record.pcx.image, record.sentinel);
  const Bytes image = record.image();
  for (int i = 0; i < kPixels; ++i) {
    ASSERT_EQ(image[i], c.expected[i]) << "pixel " << i << " (x " << i % 320 << ", y " << i / 320 << ")";
  }
  EXPECT_EQ(record.palette(), ShiftedRight2(RampPalette()));
}

INSTANTIATE_TEST_SUITE_P(Streams, PcxDecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PcxTest, PaletteIsShiftedToSixBitsAndFoundByItsDistanceFromTheEnd) {
  Bytes palette8 = RampPalette();
  palette8[0] = 255;
  palette8[1] = 128;
  palette8[2] = 3;
  Bytes stream;
  AppendFill(stream, 1);
  for (bool marker : {true, false}) {
    SCOPED_TRACE(marker ? "with marker" : "without marker");
    Record record;
    ASSERT_EQ(Load(PcxFile(stream, palette8, marker), record), 0);
    const Bytes palette = record.palette();
    EXPECT_EQ(palette[0], 63);
    EXPECT_EQ(palette[1], 32);
    EXPECT_EQ(palette[2], 0);
    EXPECT_EQ(palette, ShiftedRight2(palette8));
  }
}

TEST_F(PcxTest, HeaderFieldsAreLittleEndianAndSigned) {
  Bytes stream;
  AppendFill(stream, 0);
  Bytes file = PcxFile(stream, RampPalette());
  file[4] = 0xFE;  // xmin = -2
  file[5] = 0xFF;
  file[12] = 0x2C;  // hres = 300
  file[13] = 0x01;
  file[16] = 0xAB;   // first byte of the 16-colour palette
  file[63] = 0xCD;   // its last byte
  file[64] = 0x77;   // reserved
  file[127] = 0xEF;  // last byte of the filler
  Record record;
  ASSERT_EQ(Load(file, record), 0);
  const curtain::pcx_header& h = record.pcx.header;
  EXPECT_EQ(h.manufacturer, 10);
  EXPECT_EQ(h.version, 5);
  EXPECT_EQ(h.encoding, 1);
  EXPECT_EQ(h.bits_per_pixel, 8);
  EXPECT_EQ(h.xmin, -2);
  EXPECT_EQ(h.ymin, 0);
  EXPECT_EQ(h.xmax, 319);
  EXPECT_EQ(h.ymax, 199);
  EXPECT_EQ(h.hres, 300);
  EXPECT_EQ(h.vres, 200);
  EXPECT_EQ(h.palette16[0], 0xAB);
  EXPECT_EQ(h.palette16[47], 0xCD);
  EXPECT_EQ(h.reserved, 0x77);
  EXPECT_EQ(h.color_planes, 1);
  EXPECT_EQ(h.bytes_per_line, 320);
  EXPECT_EQ(h.palette_type, 1);
  EXPECT_EQ(h.filler[57], 0xEF);
}

struct FailureCase {
  const char* name;
  Bytes file;
  int decoded;  // pixels the partly filled buffer must hold (they are all 0x44)
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FailureCase> FailureCases() {
  Bytes half;
  for (int i = 0; i < 125; ++i) half.insert(half.end(), {0xC0, 0x44});  // 32000 pixels
  Bytes count_without_value = half;
  count_without_value.push_back(0xC5);
  Bytes whole;
  AppendFill(whole, 0x44);
  whole.resize(250 * 2);  // exactly 64000 pixels, in 500 bytes
  Bytes no_room_for_palette = PcxHeader();
  no_room_for_palette.insert(no_room_for_palette.end(), whole.begin(), whole.end());

  Bytes header_only = PcxHeader();
  Bytes ends_in_pixels = PcxHeader();
  ends_in_pixels.insert(ends_in_pixels.end(), half.begin(), half.end());
  Bytes ends_after_count = PcxHeader();
  ends_after_count.insert(ends_after_count.end(), count_without_value.begin(), count_without_value.end());
  return {
      {"EmptyFile", {}, 0},
      {"HeaderOnly", header_only, 0},
      {"EndsInsideThePixels", ends_in_pixels, 32000},
      {"EndsBetweenCountAndValue", ends_after_count, 32000},
      // 628 bytes: the pixels are whole, but 768 bytes of palette cannot be there.
      {"TooShortForThePalette", no_room_for_palette, kPixels},
  };
}

class PcxFailureTest : public PcxTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PcxFailureTest, FailsKeepingThePaletteAndHandsOverTheBuffer) {
  const FailureCase& c = GetParam();
  Record record;
  const Bytes palette_before = record.palette();
  EXPECT_EQ(Load(c.file, record), -1);
  EXPECT_EQ(record.palette(), palette_before);
  ASSERT_NE(record.pcx.image, record.sentinel) << "a fresh buffer belongs to the caller";
  for (int i = 0; i < c.decoded; ++i) ASSERT_EQ(record.pcx.image[i], 0x44) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(BrokenFiles, PcxFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PcxTest, MissingFileChangesNothing) {
  Record record;
  const auto bytes = [](const pcx_struct& pcx) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&pcx);
    return Bytes(p, p + sizeof pcx);
  };
  const Bytes before = bytes(record.pcx);
  EXPECT_EQ(LoadPath(dir_ / "absent.pcx", record), -1);
  EXPECT_TRUE(bytes(record.pcx) == before) << "the record was changed";
}

TEST_F(PcxTest, ReadErrorCountsAsTheEndOfTheFile) {
  // A folder opens for reading, but every read of it fails.
  Record record;
  const Bytes palette_before = record.palette();
  EXPECT_EQ(LoadPath(dir_.path(), record), -1);
  EXPECT_EQ(record.palette(), palette_before);
}

TEST_F(PcxTest, SecondLoadGetsANewBufferAndTheFirstStaysValid) {
  // The first picture ends in a run cut at the end of the picture: the run must not
  // leak into the second load.
  Bytes first;
  AppendLiterals(first, 0, kPixels - 1);
  first.insert(first.end(), {0xFF, 0xEE});
  Bytes second_palette(768, 200);
  Bytes second = {0x01, 0x02};
  AppendFill(second, 0x03);

  Record record;
  ASSERT_EQ(Load(PcxFile(first, RampPalette()), record, "first.pcx"), 0);
  unsigned char* first_image = record.pcx.image;
  ASSERT_EQ(Load(PcxFile(second, second_palette), record, "second.pcx"), 0);
  ASSERT_NE(record.pcx.image, first_image);

  for (int i = 0; i < kPixels - 1; ++i) ASSERT_EQ(first_image[i], Literal(i)) << "first picture, pixel " << i;
  EXPECT_EQ(first_image[kPixels - 1], 0xEE);
  EXPECT_EQ(record.pcx.image[0], 0x01);
  EXPECT_EQ(record.pcx.image[1], 0x02);
  EXPECT_EQ(record.pcx.image[2], 0x03);
  EXPECT_EQ(record.palette(), ShiftedRight2(second_palette));
  std::free(first_image);
}

TEST(PcxFixture, EncoderRoundTripsThroughTheReader) {
  // The whole-program tests build their pictures with this encoder; it must produce what
  // the reader decodes, including high values and runs across rows.
  Bytes pixels(kPixels);
  for (int i = 0; i < kPixels; ++i) pixels[i] = static_cast<std::uint8_t>((i / 97) * 31);
  TempDir dir;
  WriteFile(dir / "p.pcx", PcxFile(EncodePixels(pixels), RampPalette()));
  pcx_struct pcx{};
  Pcx loader;
  ASSERT_EQ(loader.load((dir / "p.pcx").c_str(), &pcx), 0);
  EXPECT_EQ(Bytes(pcx.image, pcx.image + kPixels), pixels);
  std::free(pcx.image);
}

}  // namespace
}  // namespace curtain_test
