/*
 * Works out where a picture of any size lands on the 320 x 200 canvas and moves its pixels there.
 * PlanLayout makes the decision once, as a scaled size with either a crop or a margin, and the
 * other layout functions follow it, so the copied area, the bars and the summary text agree.
 * Compose expects pixels already scaled to the planned size. BlackBars comes last, on the paletted
 * result, and derives the picture's edges in the same way as Compose.
 */
#include "tools/retrace-data/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "tools/retrace-data/formats.h"

namespace rdata {

PictureLayout PlanLayout(int width, int height, FitMode mode) {
  PictureLayout layout;
  if (mode == FitMode::kStretch || (width == kPictureWidth && height == kPictureHeight)) {
    layout.scaled_width = kPictureWidth;
    layout.scaled_height = kPictureHeight;
    return layout;
  }
  // A 400 x 300 picture has the factors 0.8 across and 0.667 down. Fitting takes the smaller: 267
  // x 200 with a left margin of 26. Filling takes the larger: 320 x 240 with 20 rows cut from the
  // top and 20 from the bottom.
  const double across = double(kPictureWidth) / width, down = double(kPictureHeight) / height;
  const double factor = mode == FitMode::kFit ? std::min(across, down) : std::max(across, down);
  // A very thin picture could round to 0: 16384 x 1 fitted gives a height of 0.02, which is raised
  // to 1.
  layout.scaled_width = std::max(1, static_cast<int>(std::lround(width * factor)));
  layout.scaled_height = std::max(1, static_cast<int>(std::lround(height * factor)));
  if (mode == FitMode::kFit) {
    layout.scaled_width = std::min(layout.scaled_width, kPictureWidth);
    layout.scaled_height = std::min(layout.scaled_height, kPictureHeight);
    layout.left = (kPictureWidth - layout.scaled_width) / 2;
    layout.top = (kPictureHeight - layout.scaled_height) / 2;
  } else {
    // Guards against rounding: a side below the canvas size would make the crop negative and leave
    // a gap.
    layout.scaled_width = std::max(layout.scaled_width, kPictureWidth);
    layout.scaled_height = std::max(layout.scaled_height, kPictureHeight);
    layout.crop_x = (layout.scaled_width - kPictureWidth) / 2;
    layout.crop_y = (layout.scaled_height - kPictureHeight) / 2;
  }
  return layout;
}

std::string DescribeLayout(int width, int height, const PictureLayout& layout) {
  if (layout.Unscaled(width, height)) return "";
  std::string text = "scaled from " + std::to_string(width) + " x " + std::to_string(height) + " to " +
                     std::to_string(layout.scaled_width) + " x " + std::to_string(layout.scaled_height);
  if (layout.left > 0) text += ", black bars left and right";
  if (layout.top > 0) text += ", black bars above and below";
  if (layout.crop_x > 0) text += ", cut at the left and right";
  if (layout.crop_y > 0) text += ", cut at the top and bottom";
  return text;
}

std::vector<std::uint8_t> OverBlack(std::span<const std::uint8_t> rgba, bool& had_transparency) {
  std::vector<std::uint8_t> rgb(rgba.size() / 4 * 3);
  had_transparency = false;
  for (std::size_t i = 0; i < rgba.size() / 4; i++) {
    const unsigned alpha = rgba[4 * i + 3];
    if (alpha != 255) had_transparency = true;
    // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives 25727 /
    // 255 = 100. At alpha 255 each component comes out unchanged.
    for (int k = 0; k < 3; k++) rgb[3 * i + k] = static_cast<std::uint8_t>((rgba[4 * i + k] * alpha + 127) / 255);
  }
  return rgb;
}

std::vector<std::uint8_t> PalettedToRgb(const SourcePicture& picture) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(picture.indexes.size() * 3);
  for (std::uint8_t i : picture.indexes) {
    // An index beyond the palette gives black instead of reading past its end.
    const auto& c = i < picture.palette.size() ? picture.palette[i] : std::array<std::uint8_t, 3>{0, 0, 0};
    rgb.insert(rgb.end(), c.begin(), c.end());
  }
  return rgb;
}

int CountColours(std::span<const std::uint8_t> rgb) {
  std::unordered_set<std::uint32_t> seen;
  // Stops once 257 colours are seen, as callers need no more than "over 256"; this bounds the set
  // for large pictures.
  for (std::size_t i = 0; i + 2 < rgb.size() && seen.size() <= 256; i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return static_cast<int>(seen.size());
}

void BlackBars(Picture& picture, const PictureLayout& layout) {
  if (picture.palette[0] >= 4 || picture.palette[1] >= 4 || picture.palette[2] >= 4) return;  // entry 0 does not show black
  // The first column right of the picture: 26 + 267 = 293 in the fitted example, so columns 293 to
  // 319 are bar. A filled layout has no margins and reaches 320, so nothing is cleared.
  const int right = layout.left + std::min(layout.scaled_width - layout.crop_x, kPictureWidth - layout.left);
  const int bottom = layout.top + std::min(layout.scaled_height - layout.crop_y, kPictureHeight - layout.top);
  for (int y = 0; y < kPictureHeight; y++) {
    for (int x = 0; x < kPictureWidth; x++) {
      if (x < layout.left || x >= right || y < layout.top || y >= bottom) picture.pixels[static_cast<std::size_t>(y) * kPictureWidth + x] = 0;
    }
  }
}

SourcePicture Compose(std::span<const std::uint8_t> scaled_rgb, const PictureLayout& layout) {
  SourcePicture picture;
  picture.width = kPictureWidth;
  picture.height = kPictureHeight;
  picture.rgb.assign(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 3, 0);
  const int w = std::min(layout.scaled_width - layout.crop_x, kPictureWidth - layout.left);
  const int h = std::min(layout.scaled_height - layout.crop_y, kPictureHeight - layout.top);
  for (int y = 0; y < h; y++) {
    // Rows are counted in the scaled picture's width on the reading side and in the canvas's on
    // the writing side; the two differ as soon as there is a crop or a margin.
    const std::size_t from = (static_cast<std::size_t>(y + layout.crop_y) * layout.scaled_width + layout.crop_x) * 3;
    const std::size_t to = (static_cast<std::size_t>(y + layout.top) * kPictureWidth + layout.left) * 3;
    std::copy_n(scaled_rgb.begin() + static_cast<std::ptrdiff_t>(from), static_cast<std::size_t>(w) * 3,
                picture.rgb.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return picture;
}

}  // namespace rdata
