// The page's pictures: the pixels the browser decoded, handed over as a PAM, and scaled by
// the page's own Lanczos filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/retrace-data/image_decode.h"

namespace rdata {
namespace {

// Joins a text header and raw samples without comparing their sizes, so a case can pair a header
// with too few pixels.
std::vector<std::uint8_t> Pam(const std::string& header, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

// Two pixels of four channels: eight bytes must follow the newline after ENDHDR.
const std::string kTwoByOne = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";

TEST(PagePictures, ThePixelsAreLaidOverBlack) {
  // The second pixel is green at alpha 128, and 255 * 128 / 255 leaves 128 over black. The first
  // is opaque and stays as it is.
  const SourcePicture picture = DecodeImage(Pam(kTwoByOne, {255, 0, 0, 255, 0, 255, 0, 128}));
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.height, 1);
  EXPECT_FALSE(picture.paletted);
  EXPECT_EQ(picture.rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 128, 0}));
  EXPECT_TRUE(picture.had_transparency);
}

// The message is checked as well as the throw, so an input refused for a different reason than the
// one its row is about does not pass.
TEST(PagePictures, WhatIsNotTheBrowsersPictureIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // Its row supplies the full 2 * 1 * 3 = 6 bytes, so the depth is the reason to refuse and not a
  // short buffer.
  const std::string rgb = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n";
  // Sixteen zero bytes are the right length for 2 pixels of 4 two-byte samples.
  const std::string deep = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  const std::string endless = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n";
  const std::string empty = "P7\nWIDTH 0\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  // One past the limit of 16384. The row gives no pixels at all, so the size has to be judged
  // before the length for the expected message to come out.
  const std::string huge = "P7\nWIDTH 16385\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  // The product of two negative sizes is positive, 16 here, so the sides have to be checked one by
  // one and not by their area.
  const std::string negative = "P7\nWIDTH -4\nHEIGHT -4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  const Case cases[] = {
      {"a PNG's own bytes", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "not a picture the page could decode"},
      {"nothing", {}, "not a picture the page could decode"},
      {"three channels", Pam(rgb, {1, 2, 3, 4, 5, 6}), "not a picture the page could decode"},
      {"16 bits", Pam(deep, std::vector<std::uint8_t>(16)), "not a picture the page could decode"},
      {"no end of the header", Pam(endless, std::vector<std::uint8_t>(8)), "not a picture the page could decode"},
      {"no pixels wide", Pam(empty, {}), "not a picture the page could decode"},
      {"negative sizes", Pam(negative, {}), "not a picture the page could decode"},
      {"too wide", Pam(huge, {}), "larger than 16384 x 16384"},
      {"pixels cut short", Pam(kTwoByOne, {1, 2, 3, 4, 5, 6, 7}), "cut short"},
  };
  for (const Case& c : cases) {
    try {
      DecodeImage(c.bytes);
      ADD_FAILURE() << c.what << ": taken";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

std::vector<std::uint8_t> Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < width * height; i++) rgb.insert(rgb.end(), {r, g, b});
  return rgb;
}

TEST(PagePictures, ScalingKeepsAFlatColourAndAnUnscaledPicture) {
  struct Size {
    int width, height, to_width, to_height;
  };
  // Shrinking, enlarging, a single pixel spread over the screen, and one axis shrunk while the
  // other grows. A flat colour survives these if the filter's weights add up to one, also where
  // the edge cuts them off.
  for (const Size s : {Size{7, 5, 3, 2}, Size{3, 2, 8, 6}, Size{1, 1, 320, 200}, Size{640, 1, 320, 200}}) {
    EXPECT_EQ(ScaleRgb(Filled(s.width, s.height, 200, 17, 90), s.width, s.height, s.to_width, s.to_height),
              Filled(s.to_width, s.to_height, 200, 17, 90))
        << s.width << " x " << s.height << " to " << s.to_width << " x " << s.to_height;
  }
  std::vector<std::uint8_t> noise(5 * 4 * 3);
  // 37 is odd, so the 60 bytes all differ and a swapped or shifted one would show. Scaling to the
  // same size must give the input back byte for byte.
  for (std::size_t i = 0; i < noise.size(); i++) noise[i] = static_cast<std::uint8_t>(i * 37 % 256);
  EXPECT_EQ(ScaleRgb(noise, 5, 4, 5, 4), noise);
}

// Away from the edges, where the filter is cut off.
TEST(PagePictures, HalvingFineStripesGivesTheirMeanGrey) {
  std::vector<std::uint8_t> stripes;
  for (int y = 0; y < 8; y++) {
    // Stripes one pixel wide: taking every second column would give pure black or pure white,
    // whereas averaging gives 127.5.
    for (int x = 0; x < 16; x++) stripes.insert(stripes.end(), 3, x % 2 == 0 ? 0 : 255);
  }
  const std::vector<std::uint8_t> half = ScaleRgb(stripes, 16, 8, 8, 4);
  for (int y = 0; y < 4; y++) {
    // Looks at the red component alone, since the stripes are grey.
    for (int x = 2; x < 6; x++) EXPECT_NEAR(half[(y * 8 + x) * 3], 128, 3) << "at " << x << ", " << y;
  }
}

}  // namespace
}  // namespace rdata
