/*
 * Feeds one hard synthetic picture through the PCX encoder and checks the result from two sides.
 * The bytes in memory go through the strict scan-line decoder and are compared with the source
 * pixels, palette and header values. A file on disk goes through the reader in curtain/pcx.h,
 * which keeps fewer palette bits. The remaining tests expect exceptions for bad dimensions, a
 * short pixel buffer and an unwritable path.
 */
#include "pcx_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "curtain/pcx.h"
#include "scan_lines.h"
#include "tests/support/support.h"

namespace pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture that gives the encoder every chance to go wrong: rows of one value that continue
// into the next row, runs of every length from 1 to 70 ending anywhere in a line, values of
// 0xC0 and above alone and in runs, and every byte value somewhere.
IndexedImage TrickyPicture() {
  IndexedImage image;
  image.width = 320;
  image.height = 200;
  image.pixels.resize(64000);
  for (int y = 0; y < 200; ++y) {
    std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * 320];
    if (y < 8) {
      // A run count has six bits, so a line of 320 equal pixels takes at least six runs: five of
      // 63 and one of 5. Since the next row repeats the value, an encoder that ignores line ends
      // would merge across them.
      std::memset(row, y < 4 ? 0xC7 : 0x11, 320);
    } else if (y % 3 == 0) {
      // Neighbours differ by 7, so no runs form here. As 7 is odd, any 256 consecutive pixels
      // cover all byte values, including lone ones from 0xC0 up, which need a count byte of their
      // own.
      for (int x = 0; x < 320; ++x) row[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
    } else {
      int x = 0, length = y % 70 + 1;
      std::uint8_t value = static_cast<std::uint8_t>(y % 2 ? 0xC0 + y % 64 : y);
      while (x < 320) {
        for (int i = 0; i < length && x < 320; ++i) row[x++] = value;
        // Lengths cycle from 70 back to 1. Row 139 starts with 70 pixels of 0xCB, then one of
        // 0x2C, as 0xCB + 0x61 wraps past 255.
        length = length % 70 + 1;
        value = static_cast<std::uint8_t>(value + 0x61);
      }
    }
  }
  for (int i = 0; i < 256; ++i) {
    image.palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                        static_cast<std::uint8_t>(i * 37)};
  }
  return image;
}

TEST(EncodePcx, EveryRunEndsWithItsLineAndTheFileIsWhole) {
  const IndexedImage image = TrickyPicture();
  const Bytes file = EncodePcx(image);
  const auto decoded = pictures_test::DecodeScanLines(file, 320, 200);
  ASSERT_EQ(decoded.error, "");
  EXPECT_EQ(decoded.pixels, image.pixels);
  // The marker and the palette follow the pixels directly and end the file.
  ASSERT_EQ(file.size(), decoded.end + 1 + 768);
  // The size check above must come first, as it keeps these reads inside the file.
  EXPECT_EQ(file[decoded.end], 0x0C);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(file[decoded.end + 1 + 3 * i], image.palette[i].r);
    EXPECT_EQ(file[decoded.end + 2 + 3 * i], image.palette[i].g);
    EXPECT_EQ(file[decoded.end + 3 + 3 * i], image.palette[i].b);
  }
}

TEST(EncodePcx, HeaderDescribesTheVersion5Picture) {
  const Bytes file = EncodePcx(TrickyPicture());
  struct Field {
    const char* name;
    int offset, size, value;
  };
  const Field fields[] = {
      {"manufacturer", 0, 1, 10}, {"version", 1, 1, 5},       {"encoding", 2, 1, 1},
      {"bits per pixel", 3, 1, 8}, {"xmin", 4, 2, 0},         {"ymin", 6, 2, 0},
      {"xmax", 8, 2, 319},         {"ymax", 10, 2, 199},      {"hres", 12, 2, 72},
      {"vres", 14, 2, 72},         {"reserved", 64, 1, 0},    {"planes", 65, 1, 1},
      {"bytes per line", 66, 2, 320}, {"palette type", 68, 2, 1},
  };
  for (const Field& f : fields) {
    const int value = f.size == 1 ? file[f.offset] : pictures_test::Le16(file, f.offset);
    EXPECT_EQ(value, f.value) << f.name;
  }
  for (int i = 70; i < 128; ++i) EXPECT_EQ(file[i], 0) << "filler byte " << i;
}

TEST(EncodePcx, RefusesPicturesItCannotDescribe) {
  IndexedImage odd;
  odd.width = 3;
  // Three pixels do match 3 x 1, so the refusal has to come from the dimensions.
  odd.height = 1;
  odd.pixels.resize(3);
  EXPECT_THROW(EncodePcx(odd), std::invalid_argument);
  IndexedImage short_pixels;
  short_pixels.width = 320;
  short_pixels.height = 200;
  short_pixels.pixels.resize(63999);
  EXPECT_THROW(EncodePcx(short_pixels), std::invalid_argument);
}

TEST(WritePcx, TheProgramsReaderGetsBackEveryPixelAndThePalette) {
  const IndexedImage image = TrickyPicture();
  test_support::TempDir dir;
  WritePcx(dir / "tricky.pcx", image);

  curtain::Pcx reader;
  curtain::pcx_struct loaded{};
  ASSERT_EQ(reader.load((dir / "tricky.pcx").c_str(), &loaded), 0);
  ASSERT_NE(loaded.image, nullptr);
  EXPECT_EQ(Bytes(loaded.image, loaded.image + 64000), image.pixels);
  for (int i = 0; i < 256; ++i) {
    // The reader keeps six bits per channel, so 255 comes back as 63.
    EXPECT_EQ(loaded.palette[3 * i], image.palette[i].r >> 2) << "entry " << i;
    EXPECT_EQ(loaded.palette[3 * i + 1], image.palette[i].g >> 2) << "entry " << i;
    EXPECT_EQ(loaded.palette[3 * i + 2], image.palette[i].b >> 2) << "entry " << i;
  }
  std::free(loaded.image);
}

TEST(WritePcx, ReportsAFolderThatDoesNotExist) {
  test_support::TempDir dir;
  // The picture itself is valid, hence runtime_error here and not invalid_argument.
  EXPECT_THROW(WritePcx(dir / "missing" / "x.pcx", TrickyPicture()), std::runtime_error);
}

}  // namespace
}  // namespace pictures
