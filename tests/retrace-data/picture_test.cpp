// PNG pictures to the show's 256 colours: exact colours where possible, good dithering
// where not, and palette entry 0 black wherever the picture allows.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <set>

#include "tests/formats/test_data.h"
#include "tools/retrace-data/png_io.h"
#include "tools/retrace-data/quantizer.h"

namespace rdata {
namespace {

using formats_test::Describe;
using formats_test::Has;
using Kind = Finding::Kind;

using Rgb = std::array<std::uint8_t, 3>;

// A PNG in memory: `format` is one of libpng's simplified formats; `colormap` holds RGB
// triples for a colour-mapped one.
std::vector<std::uint8_t> MakePng(int width, int height, png_uint_32 format, const std::vector<std::uint8_t>& pixels,
                                  const std::vector<Rgb>& colormap = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colormap.size());
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> flat;
  for (const Rgb& c : colormap) flat.insert(flat.end(), c.begin(), c.end());
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, flat.empty() ? nullptr : flat.data()));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, flat.empty() ? nullptr : flat.data()));
  out.resize(size);
  return out;
}

Rgb ColourAt(const Picture& p, std::size_t i) {
  const std::size_t e = p.pixels[i];
  return {p.palette[3 * e], p.palette[3 * e + 1], p.palette[3 * e + 2]};
}

// A 320 x 200 colour-mapped picture using entries 0 .. entries-1 in turn.
PngPicture Paletted(std::vector<Rgb> palette, int used) {
  PngPicture png;
  png.width = 320;
  png.height = 200;
  png.paletted = true;
  png.palette = std::move(palette);
  png.indexes.resize(64000);
  for (std::size_t i = 0; i < png.indexes.size(); i++) png.indexes[i] = static_cast<std::uint8_t>(i % static_cast<std::size_t>(used));
  return png;
}

std::vector<Rgb> Colours(int n, int black_at) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; i++) c.push_back({static_cast<std::uint8_t>(40 + i % 200), static_cast<std::uint8_t>(i), 90});
  if (black_at >= 0) c[static_cast<std::size_t>(black_at)] = {0, 0, 0};
  return c;
}

struct EntryZeroCase {
  const char* name;
  int entries, used, black_at;
  bool keep_indexes;
  bool black_at_zero;      // afterwards
  bool indexes_unchanged;
  const char* note;        // part of the warning, "" for none
};

class EntryZero : public testing::TestWithParam<EntryZeroCase> {};

TEST_P(EntryZero, EveryPixelKeepsItsColour) {
  const EntryZeroCase& c = GetParam();
  const PngPicture png = Paletted(Colours(c.entries, c.black_at), c.used);
  Findings notes;
  const Picture picture = FromPalettedPng(png, c.keep_indexes, notes);
  for (std::size_t i = 0; i < 64000; i++) ASSERT_EQ(ColourAt(picture, i), png.palette[png.indexes[i]]) << "pixel " << i;
  EXPECT_EQ(picture.palette[0] == 0 && picture.palette[1] == 0 && picture.palette[2] == 0, c.black_at_zero);
  EXPECT_EQ(picture.pixels == png.indexes, c.indexes_unchanged);
  if (*c.note == 0) {
    EXPECT_TRUE(notes.All().empty()) << Describe(notes);
  } else {
    EXPECT_TRUE(Has(notes, Kind::kWarning, "", c.note)) << Describe(notes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryZero,
    testing::Values(EntryZeroCase{"AlreadyBlack", 256, 256, 0, false, true, true, ""},
                    EntryZeroCase{"BlackElsewhere", 256, 256, 77, false, true, false, "entry 77 (black) and entry 0 changed places"},
                    EntryZeroCase{"ShortPaletteWithoutBlack", 16, 16, -1, false, true, false, "moved to entry 16"},
                    EntryZeroCase{"UnusedEntry", 256, 200, -1, false, true, false, "moved to entry 200"},
                    EntryZeroCase{"EveryEntryUsedNoneBlack", 256, 256, -1, false, false, true, "all 256 entries are used and none is black"},
                    EntryZeroCase{"KeepIndexes", 256, 256, 77, true, false, true, ""}),
    [](const testing::TestParamInfo<EntryZeroCase>& info) { return info.param.name; });

TEST(EntryZero, NearBlackThatShowsAsBlackCounts) {
  std::vector<Rgb> palette = Colours(256, -1);
  palette[9] = {3, 2, 3};  // the display's six bits make this black
  Findings notes;
  const Picture picture = FromPalettedPng(Paletted(palette, 256), false, notes);
  EXPECT_EQ(picture.palette[0], 3);
  EXPECT_EQ(picture.pixels[9], 0);
}

PngPicture TrueColour(const std::function<Rgb(int x, int y)>& colour) {
  PngPicture png;
  png.width = 320;
  png.height = 200;
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      const Rgb c = colour(x, y);
      png.rgb.insert(png.rgb.end(), c.begin(), c.end());
    }
  }
  return png;
}

TEST(TrueColour, FewColoursAreKeptExactlyWithBlackFirst) {
  for (bool with_black : {false, true}) {
    const PngPicture png = TrueColour([&](int x, int y) {
      if (with_black && x < 10) return Rgb{0, 0, 0};
      return Rgb{static_cast<std::uint8_t>(x / 32 * 20), static_cast<std::uint8_t>(y % 7), 200};  // 70 colours
    });
    Findings notes;
    const Picture picture = FromTrueColourPng(png, notes);
    for (std::size_t i = 0; i < 64000; i++) {
      ASSERT_EQ(ColourAt(picture, i), (Rgb{png.rgb[3 * i], png.rgb[3 * i + 1], png.rgb[3 * i + 2]})) << i;
    }
    EXPECT_EQ(picture.palette[0] | picture.palette[1] | picture.palette[2], 0);
    EXPECT_TRUE(notes.All().empty()) << Describe(notes);
  }
}

TEST(TrueColour, ManyColoursAreDitheredClosely) {
  // Smooth gradients in all three components: thousands of colours.
  const PngPicture png = TrueColour([](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 255 / 319), static_cast<std::uint8_t>(y * 255 / 199),
               static_cast<std::uint8_t>(255 - (x + y) * 255 / 518)};
  });
  Findings notes;
  const Picture picture = FromTrueColourPng(png, notes);
  EXPECT_TRUE(Has(notes, Kind::kWarning, "", "reduced to 256 with dithering")) << Describe(notes);
  EXPECT_EQ(picture.palette[0] | picture.palette[1] | picture.palette[2], 0) << "entry 0 is black";
  // Averaged over 8 x 8 blocks, dithering gives back the original colours closely.
  double worst = 0, total = 0;
  int blocks = 0;
  for (int by = 0; by < 200; by += 8) {
    for (int bx = 0; bx < 320; bx += 8) {
      for (int k = 0; k < 3; k++) {
        double want = 0, got = 0;
        for (int y = by; y < by + 8; y++) {
          for (int x = bx; x < bx + 8; x++) {
            const std::size_t i = static_cast<std::size_t>(y * 320 + x);
            want += png.rgb[3 * i + static_cast<std::size_t>(k)];
            got += ColourAt(picture, i)[static_cast<std::size_t>(k)];
          }
        }
        worst = std::max(worst, std::fabs(want - got) / 64);
        total += std::fabs(want - got) / 64;
        blocks++;
      }
    }
  }
  EXPECT_LT(total / blocks, 1.5);  // levels of 255
  EXPECT_LT(worst, 10.0);          // the gamut's rim, where no dithering reaches further
  std::set<std::uint8_t> used(picture.pixels.begin(), picture.pixels.end());
  EXPECT_GT(used.size(), 200u);
}

TEST(PngRead, PalettedKeepsIndexesAndEntries) {
  std::vector<std::uint8_t> indexes(6);
  for (std::size_t i = 0; i < 6; i++) indexes[i] = static_cast<std::uint8_t>(5 - i % 3);
  const std::vector<Rgb> colormap{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {200, 100, 50}};
  const PngPicture png = ReadPng(MakePng(3, 2, PNG_FORMAT_RGB_COLORMAP, indexes, colormap), 320, 200);
  EXPECT_TRUE(png.paletted);
  EXPECT_EQ(png.indexes, indexes);
  EXPECT_EQ(png.palette, colormap);
}

TEST(PngRead, GreyAndAlphaBecomeColourOverBlack) {
  // Grey with alpha: a grey of 200 at full, half and no opacity.
  const std::vector<std::uint8_t> pixels{200, 255, 200, 128, 200, 0};
  const PngPicture png = ReadPng(MakePng(3, 1, PNG_FORMAT_GA, pixels), 320, 200);
  EXPECT_FALSE(png.paletted);
  EXPECT_TRUE(png.had_transparency);
  EXPECT_EQ(png.rgb, (std::vector<std::uint8_t>{200, 200, 200, 100, 100, 100, 0, 0, 0}));
}

TEST(PngRead, RefusesWhatIsNotAPng) {
  EXPECT_THROW(ReadPng(std::vector<std::uint8_t>{1, 2, 3}, 320, 200), DataError);
  std::vector<std::uint8_t> cut = MakePng(4, 4, PNG_FORMAT_RGB, std::vector<std::uint8_t>(48, 9));
  cut.resize(cut.size() / 2);
  EXPECT_THROW(ReadPng(cut, 320, 200), DataError);
}

TEST(PngRead, ReportsTheSizeOfATooLargePictureWithoutReadingIt) {
  const PngPicture png = ReadPng(MakePng(321, 2, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(642, 1)), 320, 200);
  EXPECT_EQ(png.width, 321);
  EXPECT_TRUE(png.rgb.empty() && png.indexes.empty());
}

}  // namespace
}  // namespace rdata
