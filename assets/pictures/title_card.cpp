/*
 * Paints the title card in linear light from back to front: the starry ground, a streak behind the
 * name, the shadow, the lettering, then gold rules and glints on top. The words are first drawn
 * into one shared layer, so that a single blurred copy of its alpha can darken the ground before
 * the layer itself is composited. Text is placed across the card by measured widths, but down the
 * card by fixed pixel baselines. Added light may pass 1 on the way, so clamping comes last.
 */
#include "title_card.h"

#include <cmath>

#include "color.h"
#include "image_filters.h"
#include "lettering.h"
#include "noise.h"

namespace pictures {
namespace {

constexpr int kSamplesPerAxis = 6;

// A deep violet glow behind the lettering, fading to black at the edges, with faint stars.
RgbImage Ground(int width, int height) {
  RgbImage ground(width, height);
  const Vec3 glow = SrgbToLinear(Vec3{0.10, 0.07, 0.22});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x - width * 0.5) / (width * 0.62), dy = (y - height * 0.46) / (height * 0.55);
      const double r2 = dx * dx + dy * dy;
      // On screen the picture sits above 40 black rows: fade into them rather than stop short.
      const double bottom = 1 - SmoothStep(0.72, 1.0, (y + 0.5) / height);
      ground.at(x, y) = glow * (std::exp(-r2 * 2.2) * bottom);
    }
  }
  // The constant seed repeats the same sky. Each star takes four numbers in a fixed order, so one
  // more draw would change every later star.
  Random rng(1995);
  for (int i = 0; i < 90; ++i) {
    const double sx = rng.Next() * width, sy = rng.Next() * height;
    // Cubing makes most stars faint: a draw of 0.5 gives 0.02 + 0.22 * 0.125, about 0.05.
    const double brightness = 0.02 + 0.22 * std::pow(rng.Next(), 3);
    const Vec3 tint = Lerp(Vec3{0.7, 0.8, 1.0}, Vec3{1.0, 0.9, 0.75}, rng.Next());
    // Pixels outside this 5 x 5 block lie at least 2.5 from the star, where exp(-2.5 * 6.25) is
    // under a millionth.
    for (int y = static_cast<int>(sy) - 2; y <= static_cast<int>(sy) + 2; ++y) {
      for (int x = static_cast<int>(sx) - 2; x <= static_cast<int>(sx) + 2; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const double d2 = (x + 0.5 - sx) * (x + 0.5 - sx) + (y + 0.5 - sy) * (y + 0.5 - sy);
        ground.at(x, y) += tint * (brightness * std::exp(-d2 * 2.5));
      }
    }
  }
  return ground;
}

// A thin horizontal streak of light, brightest at `cx` and fading toward both sides.
void AddStreak(RgbImage& picture, double cx, double cy, double length, const Vec3& colour) {
  for (int y = 0; y < picture.height; ++y) {
    const double dy = y + 0.5 - cy;
    const double across = std::exp(-dy * dy * 1.2);
    // Rows more than about 2.8 pixels from `cy` fall below this limit, so only a few rows are
    // walked.
    if (across < 1e-4) continue;
    for (int x = 0; x < picture.width; ++x) {
      const double dx = (x + 0.5 - cx) / length;
      picture.at(x, y) += colour * (across * std::exp(-dx * dx));
    }
  }
}

// A four-pointed sparkle where a polished edge catches the light.
void AddGlint(RgbImage& picture, double cx, double cy, double size, double strength) {
  const int reach = static_cast<int>(size) + 2;
  for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
    for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
      const double dx = std::abs(x + 0.5 - cx), dy = std::abs(y + 0.5 - cy);
      // Two crossed arms: each drops by e^-2.2 per pixel across, but along its length only reaches
      // e^-2.5, about 8%, at `size` pixels.
      const double rays = std::exp(-dy * 2.2) * std::exp(-dx / size * 2.5) +
                          std::exp(-dx * 2.2) * std::exp(-dy / size * 2.5);
      const double core = std::exp(-(dx * dx + dy * dy) * 0.5);
      picture.at(x, y) += Vec3{0.9, 0.95, 1.0} * (strength * (0.6 * rays + core));
    }
  }
}

// Darkens the picture by the layer's blurred alpha, moved right by `dx` and down by `dy`. With a
// shift of 3, 4 the pixel (10, 10) reads alpha at (7, 6); full alpha and strength 0.85 leave 15%
// of its light. The layer must have the picture's size, since both share one row layout.
void DropShadow(RgbImage& picture, const Layer& layer, int dx, int dy, double sigma, double strength) {
  const auto soft = GaussianBlur(layer.alpha, picture.width, picture.height, sigma);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int sx = x - dx, sy = y - dy;
      if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height) continue;
      picture.at(x, y) *= 1 - strength * soft[static_cast<std::size_t>(sy) * picture.width + sx];
    }
  }
}

}  // namespace

RgbImage RenderTitleCard(int width, int height) {
  RgbImage card = Ground(width, height);

  TextStyle name;
  name.em = 50;
  name.weight = 0.12;
  name.tracking = 0.17;
  name.bevel = 0.75;
  name.outline = 1.2;
  name.finish = Finish::kChrome;

  TextStyle small;
  small.em = 22;
  small.weight = 0.095;
  small.tracking = 0.10;
  small.bevel = 0.8;
  small.gradient_top = 0.68;
  small.finish = Finish::kGold;

  // Starts as a copy, so the bevel and gradient_top of `small` carry over and later changes to
  // them reach this style too.
  TextStyle presents = small;
  presents.em = 30;
  presents.weight = 0.09;
  presents.tracking = 0.12;
  presents.slant = 0.18;
  presents.finish = Finish::kChrome;

  const double name_width = TextWidth("RETRACE", name);
  const double name_left = std::round((width - name_width) / 2);
  const double name_baseline = 108;
  const double name_top = name_baseline - name.em;

  AddStreak(card, width * 0.5, name_top + name.em * 0.47, width * 0.42, SrgbToLinear(Vec3{0.35, 0.45, 0.75}));

  Layer text(width, height);
  RenderText(text, "the", small, name_left + 2, name_top - 13, kSamplesPerAxis);
  RenderText(text, "RETRACE", name, name_left, name_baseline, kSamplesPerAxis);
  const double team_width = TextWidth("team", small);
  RenderText(text, "team", small, name_left + name_width - team_width - 2, name_baseline + 27, kSamplesPerAxis);
  const double presents_width = TextWidth("presents", presents);
  const double presents_left = std::round((width - presents_width) / 2);
  const double presents_baseline = 176;
  RenderText(text, "presents", presents, presents_left, presents_baseline, kSamplesPerAxis);

  // The shadow must come before Composite, or it would darken the letters as well as the ground.
  DropShadow(card, text, 3, 4, 2.0, 0.85);
  Composite(card, text);

  // Gold hairlines either side of "presents".
  const double rule_y = presents_baseline - presents.em * 0.34;
  const double gap = 10;
  for (int x = 0; x < width; ++x) {
    // Distance outward from where a rule begins; negative values, over the word or inside the gap,
    // draw nothing. With presents_left at 100, x = 95 gives -5 and is skipped, while x = 80 gives
    // 10 and a fade of about 0.80.
    const double from_text = x < presents_left ? presents_left - gap - x
                             : x > presents_left + presents_width ? x - (presents_left + presents_width + gap)
                                                                  : -1;
    if (from_text < 0) continue;
    const double fade = std::exp(-from_text / 45.0);
    // rule_y is 176 - 30 * 0.34 = 165.8, so rows 163 to 167 are touched whatever the card's
    // height.
    for (int y = static_cast<int>(rule_y) - 2; y <= static_cast<int>(rule_y) + 2; ++y) {
      const double dy = y + 0.5 - rule_y;
      card.at(x, y) += SrgbToLinear(Vec3{0.95, 0.70, 0.30}) * (0.55 * fade * std::exp(-dy * dy * 3));
    }
  }

  AddGlint(card, name_left + name.weight * name.em + 1, name_top + 2, 9, 0.9);
  AddGlint(card, name_left + name_width * 0.655, name_top + 1, 6, 0.6);

  for (Vec3& p : card.pixels) p = {Clamp01(p.x), Clamp01(p.y), Clamp01(p.z)};
  return card;
}

}  // namespace pictures
