/*
 * Averages a texture's colour under a polygon. Pictures are first brought to plain red, green,
 * blue, so that sampling needs no palette; the polygon is then sampled triangle by triangle, and
 * the weighted sum divided by the total weight.
 */
#include "tools/retrace-data/texture_colour.h"

#include <cmath>

namespace rdata {

Texture TextureOf(const SourcePicture& picture) {
  Texture t{picture.width, picture.height, picture.rgb};
  if (picture.paletted) {
    t.rgb.clear();
    for (std::uint8_t i : picture.indexes) {
      // An index past the palette's end becomes black.
      const auto& c = i < picture.palette.size() ? picture.palette[i] : std::array<std::uint8_t, 3>{0, 0, 0};
      t.rgb.insert(t.rgb.end(), c.begin(), c.end());
    }
  }
  return t;
}

namespace {

// The texel under (u, v), nearest, repeating.
const std::uint8_t* Texel(const Texture& t, double u, double v) {
  // Keeps the fraction, so -0.25 reads at 0.75.
  u -= std::floor(u);
  v -= std::floor(v);
  const int x = std::min(t.width - 1, static_cast<int>(u * t.width));
  // Rows run from the top while v runs up: with 4 rows, v = 0 gives 4, which is held to the last
  // row, 3.
  const int y = std::min(t.height - 1, static_cast<int>((1 - v) * t.height));
  return &t.rgb[(static_cast<std::size_t>(std::max(0, y)) * t.width + x) * 3];
}

}  // namespace

Colour MeanColourUnder(const Texture& texture, const std::vector<TextureCoordinate>& corners) {
  Colour sum{0, 0, 0};
  double weight = 0;
  if (texture.width <= 0 || texture.height <= 0 || corners.empty()) return {1, 1, 1};
  auto add = [&](double u, double v, double w) {
    const std::uint8_t* p = Texel(texture, u, v);
    for (int c = 0; c < 3; c++) sum[c] += w * p[c] / 255.0;
    weight += w;
  };
  // Each triangle of the polygon's fan, sampled on a grid of barycentric points and
  // weighted by its area in the picture.
  constexpr int kSteps = 8;
  for (std::size_t i = 1; i + 1 < corners.size(); i++) {
    const TextureCoordinate &a = corners[0], &b = corners[i], &c = corners[i + 1];
    const double area = std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    // Also skips NaN and infinite areas, which would spoil the whole sum.
    if (!(area > 0) || !std::isfinite(area)) continue;
    // The grid has 9 * 10 / 2 = 45 points, so a triangle's samples together weigh its area.
    const double each = area / ((kSteps + 1) * (kSteps + 2) / 2);
    for (int s = 0; s <= kSteps; s++) {
      for (int t = 0; s + t <= kSteps; t++) {
        const double wb = double(s) / kSteps, wc = double(t) / kSteps, wa = 1 - wb - wc;
        add(wa * a[0] + wb * b[0] + wc * c[0], wa * a[1] + wb * b[1] + wc * c[1], each);
      }
    }
  }
  if (weight == 0) {  // no area in the picture: the texels at its corners
    for (const TextureCoordinate& p : corners) {
      // Non-finite coordinates can't be converted to a texel's position.
      if (std::isfinite(p[0]) && std::isfinite(p[1])) add(p[0], p[1], 1);
    }
  }
  // No usable corner: white, as for an empty texture.
  if (weight == 0) return {1, 1, 1};
  for (double& c : sum) c /= weight;
  return sum;
}

}  // namespace rdata
