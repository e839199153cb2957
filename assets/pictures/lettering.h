// Sets a line of text in the stroke alphabet and renders it as bevelled metal: every pixel is
// supersampled against the exact distance to the pen strokes, which gives the anti-aliased
// outline, the bevel's slope and its shading in one measure.
#pragma once

#include <string>
#include <vector>

#include "glyphs.h"
#include "image.h"

namespace pictures {

enum class Finish { kChrome, kGold };

struct TextStyle {
  double em = 40;             // pixels per em (the height of a capital)
  double weight = 0.1;        // pen radius, in em
  double tracking = 0.16;     // extra space between letters, in em
  double slant = 0;           // horizontal shift per unit of height, for an oblique
  double bevel = 0.6;         // share of the pen radius given to the rounded bevel
  double outline = 1.0;       // dark keyline around the letters, in pixels
  double gradient_top = 1.0;  // height, in em above the baseline, where the finish's gradient starts
  Finish finish = Finish::kChrome;
};

// A rendered layer: colour premultiplied by coverage, and the coverage itself.
struct Layer {
  RgbImage colour;
  std::vector<double> alpha;

  Layer(int width, int height)
      : colour(width, height), alpha(static_cast<std::size_t>(width) * height, 0) {}
};

// Width in pixels of the inked part of the text, from the left of its first stroke to the
// right of its last, keyline included.
double TextWidth(const std::string& text, const TextStyle& style);

// Renders text with its baseline at y = baseline (pixels from the top) and its inked part
// starting at x = left, over whatever the layer already holds.
void RenderText(Layer& layer, const std::string& text, const TextStyle& style, double left,
                double baseline, int samples_per_axis);

// Composites a layer over the picture.
void Composite(RgbImage& picture, const Layer& layer);

}  // namespace pictures
