// Pictures to the show's 256 colours: decoding, fitting to 320 x 200, exact colours where
// possible, good dithering where not, and palette entry 0 black wherever the picture allows.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/formats/test_data.h"
#include "tools/retrace-data/image_decode.h"
#include "tools/retrace-data/picture_fit.h"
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
  // Zeroed first because libpng's simplified API requires the fields not set here, its opaque
  // pointer among them, to start out null.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colormap.size());
  png_alloc_size_t size = 0;
  // libpng takes the colour map as one run of bytes, three per entry for an RGB map, so the
  // triples are laid end to end. The run stays empty for formats without a map, and a null pointer
  // is then passed.
  std::vector<std::uint8_t> flat;
  for (const Rgb& c : colormap) flat.insert(flat.end(), c.begin(), c.end());
  // With a null buffer this call only works out the size; the second call, with the same
  // arguments, writes into a buffer of that size. The row stride of 0 means rows packed without
  // padding.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, flat.empty() ? nullptr : flat.data()));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, flat.empty() ? nullptr : flat.data()));
  // The second call sets size to the bytes it really wrote, so the buffer is trimmed to that.
  out.resize(size);
  return out;
}

// Looks a pixel up through the picture's own palette, so tests can compare colours even after
// entries have been renumbered. The palette is flat, three bytes per entry: entry 2 is at bytes 6,
// 7 and 8.
Rgb ColourAt(const Picture& p, std::size_t i) {
  const std::size_t e = p.pixels[i];
  return {p.palette[3 * e], p.palette[3 * e + 1], p.palette[3 * e + 2]};
}

// A 320 x 200 colour-mapped picture using entries 0 .. entries-1 in turn.
SourcePicture Paletted(std::vector<Rgb> palette, int used) {
  // Needs used to be at least 1, as it is a divisor, and no more than the palette's size, since
  // callers look the indexes up again. With 256 entries and 200 used, entries 200 to 255 appear in
  // no pixel.
  SourcePicture png;
  png.width = 320;
  png.height = 200;
  png.paletted = true;
  png.palette = std::move(palette);
  png.indexes.resize(64000);
  for (std::size_t i = 0; i < png.indexes.size(); i++) png.indexes[i] = static_cast<std::uint8_t>(i % static_cast<std::size_t>(used));
  return png;
}

// Makes n different colours for n up to 256: green is the entry's own number, and the constant
// blue of 90 keeps every one from being black. Only black_at puts a black in, and a negative value
// leaves the palette without one.
std::vector<Rgb> Colours(int n, int black_at) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; i++) c.push_back({static_cast<std::uint8_t>(40 + i % 200), static_cast<std::uint8_t>(i), 90});
  if (black_at >= 0) c[static_cast<std::size_t>(black_at)] = {0, 0, 0};
  return c;
}

// One row of the table below: entries is the palette's length, used is how many of those entries
// the pixels take in turn, and black_at goes to Colours, with -1 for no black.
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
  const SourcePicture png = Paletted(Colours(c.entries, c.black_at), c.used);
  Findings notes;
  const Picture picture = FromPalettedPicture(png, c.keep_indexes, notes);
  // Compares colours, not indexes: entries may change places as long as the pixels follow them. It
  // stops at the first wrong pixel, so one fault does not print thousands of failures.
  for (std::size_t i = 0; i < 64000; i++) ASSERT_EQ(ColourAt(picture, i), png.palette[png.indexes[i]]) << "pixel " << i;
  EXPECT_EQ(picture.palette[0] == 0 && picture.palette[1] == 0 && picture.palette[2] == 0, c.black_at_zero);
  // Catches both a renumbering where none was wanted and a missing one where entry 0 had to give
  // way.
  EXPECT_EQ(picture.pixels == png.indexes, c.indexes_unchanged);
  if (*c.note == 0) {
    EXPECT_TRUE(notes.All().empty()) << Describe(notes);
  } else {
    EXPECT_TRUE(Has(notes, Kind::kWarning, "", c.note)) << Describe(notes);
  }
}

// A palette without black needs a free entry for the old entry 0: 16 entries leave 16 as the first
// free one, and 256 entries with 200 used leave 200. With all 256 used there is no room, so the
// picture stays as it is and a warning says so. KeepIndexes leaves black at 77 and expects no
// warning. The names become test names, so they may hold only letters and digits.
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
  const Picture picture = FromPalettedPicture(Paletted(palette, 256), false, notes);
  // Entry 0 began with a red of 40, so a 3 here shows that the near-black entry was moved in with
  // its own bytes and not replaced by pure black. Pixel 9 used entry 9 and must now follow it to
  // 0.
  EXPECT_EQ(picture.palette[0], 3);
  EXPECT_EQ(picture.pixels[9], 0);
}

// Fills rgb row by row, so pixel i is at x = i % 320, y = i / 320, the order the tests below count
// in. The indexes and palette stay empty.
SourcePicture TrueColour(const std::function<Rgb(int x, int y)>& colour) {
  SourcePicture png;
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
  // The constant blue of 200 means the first round has no black pixel, yet entry 0 must still be
  // black, so the palette has to gain an entry. The second round has black in the picture itself,
  // 71 colours in all.
  for (bool with_black : {false, true}) {
    const SourcePicture png = TrueColour([&](int x, int y) {
      if (with_black && x < 10) return Rgb{0, 0, 0};
      return Rgb{static_cast<std::uint8_t>(x / 32 * 20), static_cast<std::uint8_t>(y % 7), 200};  // 70 colours
    });
    Findings notes;
    const Picture picture = FromTrueColourPicture(png, notes);
    for (std::size_t i = 0; i < 64000; i++) {
      ASSERT_EQ(ColourAt(picture, i), (Rgb{png.rgb[3 * i], png.rgb[3 * i + 1], png.rgb[3 * i + 2]})) << i;
    }
    // The OR of the three bytes is 0 only if each of them is 0.
    EXPECT_EQ(picture.palette[0] | picture.palette[1] | picture.palette[2], 0);
    EXPECT_TRUE(notes.All().empty()) << Describe(notes);
  }
}

TEST(TrueColour, ManyColoursAreDitheredClosely) {
  // Smooth gradients in all three components: thousands of colours.
  const SourcePicture png = TrueColour([](int x, int y) {
    // The divisors are the largest x, y and x + y (319 + 199 = 518), so each component covers the
    // full 0 to 255: the top left is (0, 0, 255) and the bottom right (255, 255, 0).
    return Rgb{static_cast<std::uint8_t>(x * 255 / 319), static_cast<std::uint8_t>(y * 255 / 199),
               static_cast<std::uint8_t>(255 - (x + y) * 255 / 518)};
  });
  Findings notes;
  const Picture picture = FromTrueColourPicture(png, notes);
  EXPECT_TRUE(Has(notes, Kind::kWarning, "", "reduced to 256 with dithering")) << Describe(notes);
  EXPECT_EQ(picture.palette[0] | picture.palette[1] | picture.palette[2], 0) << "entry 0 is black";
  // Averaged over 8 x 8 blocks, dithering gives back the original colours closely.
  double worst = 0, total = 0;
  // Counts each colour component of a block separately: 40 x 25 blocks x 3 components = 3000.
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
        // The sums cover 64 pixels, so dividing by 64 gives the difference of the block's
        // averages: sums 96 apart are 1.5 levels apart.
        worst = std::max(worst, std::fabs(want - got) / 64);
        total += std::fabs(want - got) / 64;
        blocks++;
      }
    }
  }
  EXPECT_LT(total / blocks, 1.5);  // levels of 255
  EXPECT_LT(worst, 10.0);          // the gamut's rim, where no dithering reaches further
  std::set<std::uint8_t> used(picture.pixels.begin(), picture.pixels.end());
  // The averages alone could pass with a poorly used palette, so most of the 256 entries must
  // really appear.
  EXPECT_GT(used.size(), 200u);
}

TEST(PictureRead, PalettedKeepsIndexesAndEntries) {
  std::vector<std::uint8_t> indexes(6);
  // Gives 5, 4, 3, 5, 4, 3. Entries 0 to 2 are unused and the first pixel has the highest index,
  // so a decoder that renumbers entries or drops unused ones fails here.
  for (std::size_t i = 0; i < 6; i++) indexes[i] = static_cast<std::uint8_t>(5 - i % 3);
  const std::vector<Rgb> colormap{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {200, 100, 50}};
  const SourcePicture image = DecodeImage(MakePng(3, 2, PNG_FORMAT_RGB_COLORMAP, indexes, colormap));
  ASSERT_TRUE(image.paletted);
  EXPECT_EQ(image.indexes, indexes);
  EXPECT_EQ(image.palette, colormap);
  EXPECT_FALSE(image.had_transparency);
}

TEST(PictureRead, GreyAndAlphaBecomeColourOverBlack) {
  // Grey with alpha: a grey of 200 at full, half and no opacity.
  const std::vector<std::uint8_t> pixels{200, 255, 200, 128, 200, 0};
  const SourcePicture image = DecodeImage(MakePng(3, 1, PNG_FORMAT_GA, pixels));
  EXPECT_FALSE(image.paletted);
  // Alpha scales the stored value directly: 200 x 128 / 255 is 100. Blending in linear light would
  // give a brighter grey.
  EXPECT_EQ(image.rgb, (std::vector<std::uint8_t>{200, 200, 200, 100, 100, 100, 0, 0, 0}));
  EXPECT_TRUE(image.had_transparency);
}

TEST(PictureRead, RefusesWhatIsNotAPicture) {
  EXPECT_THROW(DecodeImage(std::vector<std::uint8_t>{1, 2, 3}), DataError);
  EXPECT_THROW(DecodeImage(std::vector<std::uint8_t>{}), DataError);
  // Half of a valid PNG still has the right signature, so the refusal must come from decoding the
  // rest and not from the first bytes.
  std::vector<std::uint8_t> cut = MakePng(4, 4, PNG_FORMAT_RGB, std::vector<std::uint8_t>(48, 9));
  cut.resize(cut.size() / 2);
  EXPECT_THROW(DecodeImage(cut), DataError);
  // A playlist that names other files is not a picture: nothing else is opened.
  const std::string playlist = "#EXTM3U\n#EXTINF:1,\nfile:///etc/hostname\n";
  EXPECT_THROW(DecodeImage(std::vector<std::uint8_t>(playlist.begin(), playlist.end())), DataError);
}

struct LayoutCase {
  int width, height;
  FitMode mode;
  PictureLayout want;
};

// Fit takes the smaller of the two scales, fill the larger. For 640 x 360 these are 320/640 and
// 200/360: fit gives 320 x 180 with (200 - 180) / 2 = 10 above, and fill gives 355.6, rounded to
// 356, with (356 - 320) / 2 = 18 cut off. Odd remainders round down, as in (427 - 200) / 2 = 113.
// A side that would scale to 0.04 of a pixel is kept at 1.
TEST(PictureLayout, FitFillAndStretch) {
  const std::vector<LayoutCase> cases = {
      {320, 200, FitMode::kFit, {320, 200, 0, 0, 0, 0}},
      {640, 400, FitMode::kFit, {320, 200, 0, 0, 0, 0}},
      {640, 360, FitMode::kFit, {320, 180, 0, 0, 0, 10}},    // wide: bars above and below
      {300, 400, FitMode::kFit, {150, 200, 0, 0, 85, 0}},    // tall: bars left and right
      {100, 50, FitMode::kFit, {320, 160, 0, 0, 0, 20}},     // small: scaled up
      {640, 360, FitMode::kFill, {356, 200, 18, 0, 0, 0}},   // the sides cut off
      {300, 400, FitMode::kFill, {320, 427, 0, 113, 0, 0}},  // the top and bottom cut off
      {640, 360, FitMode::kStretch, {320, 200, 0, 0, 0, 0}},
      {1, 5000, FitMode::kFit, {1, 200, 0, 0, 159, 0}},
  };
  for (const LayoutCase& c : cases) {
    const PictureLayout got = PlanLayout(c.width, c.height, c.mode);
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height) + " mode " + std::to_string(int(c.mode));
    EXPECT_EQ(got.scaled_width, c.want.scaled_width) << name;
    EXPECT_EQ(got.scaled_height, c.want.scaled_height) << name;
    EXPECT_EQ(got.crop_x, c.want.crop_x) << name;
    EXPECT_EQ(got.crop_y, c.want.crop_y) << name;
    EXPECT_EQ(got.left, c.want.left) << name;
    EXPECT_EQ(got.top, c.want.top) << name;
  }
}

TEST(PictureLayout, ComposeLaysTheScaledPictureOnBlack) {
  // A 2 x 1 picture letterboxed at (159, 100).
  PictureLayout layout{2, 1, 0, 0, 159, 100};
  const SourcePicture p = Compose(std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}, layout);
  // Copies the three bytes of one pixel out of the composed picture, whose rows are 320 pixels
  // wide whatever the layout's size.
  auto at = [&](int x, int y) { return std::vector<std::uint8_t>(p.rgb.begin() + (y * 320 + x) * 3, p.rgb.begin() + (y * 320 + x) * 3 + 3); };
  EXPECT_EQ(at(159, 100), (std::vector<std::uint8_t>{10, 20, 30}));
  EXPECT_EQ(at(160, 100), (std::vector<std::uint8_t>{40, 50, 60}));
  EXPECT_EQ(at(158, 100), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(at(0, 0), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(PictureScale, LanczosKeepsEvenAreasAndEdges) {
  // Left half red, right half blue, 64 x 32 scaled to 16 x 8: flat areas stay exact.
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 64; x++) {
      const Rgb c = x < 32 ? Rgb{200, 0, 0} : Rgb{0, 0, 200};
      rgb.insert(rgb.end(), c.begin(), c.end());
    }
  }
  const auto scaled = ScaleRgb(rgb, 64, 32, 16, 8);
  ASSERT_EQ(scaled.size(), 16u * 8 * 3);
  for (int y = 0; y < 8; y++) {
    // The colours meet at column 8, where a Lanczos filter blends and overshoots, so columns 3 to
    // 12 are not checked. Those checked lie at least five columns from the edge.
    for (int x : {0, 1, 2, 13, 14, 15}) {
      const std::size_t i = static_cast<std::size_t>((y * 16 + x) * 3);
      EXPECT_NEAR(scaled[i], x < 8 ? 200 : 0, 2) << x << "," << y;
      EXPECT_NEAR(scaled[i + 2], x < 8 ? 0 : 200, 2) << x << "," << y;
    }
  }
}

// A photo taken with the camera on its side stands upright: each of EXIF's eight
// orientations, given to a picture of a red and a blue quarter above a green half.
TEST(PictureDecode, FollowsTheExifOrientation) {
  std::ifstream in(std::string(RETRACE_DATA_FIXTURES) + "/quadrants.jpg", std::ios::binary);
  const std::vector<std::uint8_t> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A fixture that cannot be opened gives an empty vector, and the lambda below would then step
  // past its end with begin() + 2.
  ASSERT_GT(jpeg.size(), 2u);
  // An APP1 segment of EXIF after the start marker: one entry, the orientation.
  auto with_orientation = [&](int orientation) {
    const std::uint8_t body[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    // The segment's length counts its own two bytes but not the marker: 32 bytes of body give 34.
    // The high byte is fixed at 0, so the body must stay below 254 bytes.
    out.insert(out.end(), {0xFF, 0xE1, 0, static_cast<std::uint8_t>(sizeof body + 2)});
    out.insert(out.end(), std::begin(body), std::end(body));
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
  };
  // What the upright picture must look like. Three corners are enough, because no two orientations
  // share the same three colours.
  struct Case {
    int orientation;
    int width, height;
    char top_left, top_right, bottom_left;
  };
  // Orientations 5 to 8 swap width and height. In 6, a quarter turn clockwise, the old bottom left
  // (green) becomes the top left, the old top left (red) the top right, and the old bottom right
  // (green) the bottom left.
  const std::vector<Case> cases = {
      {1, 16, 8, 'r', 'b', 'g'}, {2, 16, 8, 'b', 'r', 'g'}, {3, 16, 8, 'g', 'g', 'b'}, {4, 16, 8, 'g', 'g', 'r'},
      {5, 8, 16, 'r', 'g', 'b'}, {6, 8, 16, 'g', 'r', 'g'}, {7, 8, 16, 'g', 'b', 'g'}, {8, 8, 16, 'b', 'g', 'r'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const SourcePicture p = DecodeImage(with_orientation(c.orientation));
    // The size is asserted before any corner is read, as the corner positions below are worked out
    // from it.
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    auto colour = [&](int x, int y) {
      const std::uint8_t* at = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
      // JPEG is lossy, so a corner is judged by its strongest component and not by exact values.
      return at[0] > at[1] && at[0] > at[2] ? 'r' : at[1] > at[2] ? 'g' : 'b';
    };
    EXPECT_EQ(colour(0, 0), c.top_left);
    EXPECT_EQ(colour(p.width - 1, 0), c.top_right);
    EXPECT_EQ(colour(0, p.height - 1), c.bottom_left);
  }
}

}  // namespace
}  // namespace rdata
