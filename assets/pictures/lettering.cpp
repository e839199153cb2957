#include "lettering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "color.h"

namespace pictures {
namespace {

struct Segment {
  Point2 a, b;
};

// One glyph placed on the page: its stroke segments in pixels and their bounds.
struct PlacedGlyph {
  std::vector<Segment> segments;
  double min_x = std::numeric_limits<double>::max(), min_y = std::numeric_limits<double>::max();
  double max_x = std::numeric_limits<double>::lowest(), max_y = std::numeric_limits<double>::lowest();
};

// Horizontal extent of a glyph's strokes, in em, relative to its origin.
void InkedSpan(const Glyph& g, double slant, double& lo, double& hi) {
  lo = std::numeric_limits<double>::max();
  hi = std::numeric_limits<double>::lowest();
  for (const Stroke& s : g.strokes) {
    for (const Point2& p : s) {
      lo = std::min(lo, p.x + p.y * slant);
      hi = std::max(hi, p.x + p.y * slant);
    }
  }
}

std::vector<PlacedGlyph> LayOut(const std::string& text, const TextStyle& style, double left,
                                double baseline) {
  std::vector<PlacedGlyph> placed;
  double pen_x = 0;  // in em, origin of the current glyph relative to the first one's
  double first_lo = 0;
  bool first = true;
  const double reach = style.weight * style.em + style.outline;
  for (char c : text) {
    const Glyph& g = GlyphFor(c);
    if (!g.strokes.empty()) {
      double lo, hi;
      InkedSpan(g, style.slant, lo, hi);
      if (first) first_lo = lo;
      first = false;
      PlacedGlyph pg;
      auto to_pixels = [&](const Point2& p) {
        return Point2{left + reach + (pen_x - first_lo + p.x + p.y * style.slant) * style.em,
                      baseline - p.y * style.em};
      };
      for (const Stroke& s : g.strokes) {
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
          const Segment seg{to_pixels(s[i]), to_pixels(s[i + 1])};
          pg.segments.push_back(seg);
          for (const Point2& p : {seg.a, seg.b}) {
            pg.min_x = std::min(pg.min_x, p.x - reach);
            pg.max_x = std::max(pg.max_x, p.x + reach);
            pg.min_y = std::min(pg.min_y, p.y - reach);
            pg.max_y = std::max(pg.max_y, p.y + reach);
          }
        }
      }
      placed.push_back(std::move(pg));
    }
    pen_x += g.advance + style.tracking;
  }
  return placed;
}

// Distance from p to the nearest stroke, and the unit direction from that stroke to p.
double NearestStroke(const std::vector<PlacedGlyph>& glyphs, Point2 p, Point2& away) {
  double best = std::numeric_limits<double>::max();
  for (const PlacedGlyph& g : glyphs) {
    if (p.x < g.min_x || p.x > g.max_x || p.y < g.min_y || p.y > g.max_y) continue;
    for (const Segment& s : g.segments) {
      const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
      const double len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double qx = p.x - (s.a.x + t * dx), qy = p.y - (s.a.y + t * dy);
      const double d2 = qx * qx + qy * qy;
      if (d2 < best) {
        best = d2;
        away = {qx, qy};
      }
    }
  }
  best = std::sqrt(best);
  if (best > 1e-9) away = {away.x / best, away.y / best};
  return best;
}

struct Stop {
  double at;
  Vec3 colour;
};

Vec3 Gradient(const std::vector<Stop>& stops, double t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      const double f = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
      return Lerp(stops[i - 1].colour, stops[i].colour, f);
    }
  }
  return stops.back().colour;
}

// What the polished face reflects from top to bottom of the letter: a sky that pales to the
// horizon, a sharp dark horizon line, and a warm ground below it.
const std::vector<Stop>& FinishStops(Finish finish) {
  static const std::vector<Stop> chrome{{0.00, {0.02, 0.05, 0.22}}, {0.22, {0.10, 0.25, 0.62}},
                                        {0.47, {0.72, 0.86, 1.00}}, {0.52, {1.00, 1.00, 1.00}},
                                        {0.54, {0.07, 0.04, 0.05}}, {0.66, {0.30, 0.12, 0.05}},
                                        {0.86, {0.86, 0.50, 0.20}}, {1.00, {1.00, 0.86, 0.62}}};
  static const std::vector<Stop> gold{{0.00, {0.20, 0.08, 0.01}}, {0.30, {0.62, 0.36, 0.07}},
                                      {0.50, {1.00, 0.86, 0.46}}, {0.56, {0.98, 0.92, 0.72}},
                                      {0.60, {0.30, 0.13, 0.02}}, {0.85, {0.70, 0.42, 0.10}},
                                      {1.00, {0.95, 0.75, 0.35}}};
  return finish == Finish::kChrome ? chrome : gold;
}

const Vec3 kKeyline{0.004, 0.004, 0.008};

// The colour of the metal at a point of a letter, given the unit direction `away` from the
// stroke's centre and how deep inside the letter's edge the point lies.
Vec3 MetalAt(const TextStyle& style, double depth_inside, Point2 away, double y, double baseline) {
  const double radius = style.weight * style.em;
  const double bevel = std::max(1e-6, radius * style.bevel);
  // Quarter-round bevel: the face tilts from flat at the bevel's inner edge to upright at the rim.
  const double s = depth_inside < bevel ? 1 - depth_inside / bevel : 0;
  const double lean = std::min(0.97, s);
  const Vec3 n{away.x * lean, -away.y * lean, std::sqrt(1 - lean * lean)};  // y up, z to the viewer
  // Mirror reflection of the viewer's line of sight: looking down onto an upward-tilted face shows
  // the sky, so the gradient shifts upward there.
  const Vec3 r{2 * n.z * n.x, 2 * n.z * n.y, 2 * n.z * n.z - 1};
  const double top = baseline - style.gradient_top * style.em;
  const double t = (y - top) / (style.gradient_top * style.em) - 0.32 * r.y + 0.06 * r.x;
  Vec3 c = SrgbToLinear(Gradient(FinishStops(style.finish), t));
  const Vec3 light = Normalize(Vec3{-0.55, 0.75, 0.55});
  const double diffuse = std::max(0.0, Dot(n, light));
  const Vec3 half = Normalize(light + Vec3{0, 0, 1});
  const double highlight = std::pow(std::max(0.0, Dot(n, half)), 36);
  c = c * (0.72 + 0.36 * diffuse) + Vec3{1, 1, 1} * (0.55 * highlight);
  return c;
}

}  // namespace

double TextWidth(const std::string& text, const TextStyle& style) {
  const auto glyphs = LayOut(text, style, 0, 0);
  double right = 0;
  for (const auto& g : glyphs) right = std::max(right, g.max_x);
  return right;
}

void RenderText(Layer& layer, const std::string& text, const TextStyle& style, double left,
                double baseline, int samples_per_axis) {
  const auto glyphs = LayOut(text, style, left, baseline);
  if (glyphs.empty()) return;
  double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  for (const auto& g : glyphs) {
    min_x = std::min(min_x, g.min_x);
    max_x = std::max(max_x, g.max_x);
    min_y = std::min(min_y, g.min_y);
    max_y = std::max(max_y, g.max_y);
  }
  const int width = layer.colour.width, height = layer.colour.height;
  const int x0 = std::max(0, static_cast<int>(std::floor(min_x))), x1 = std::min(width - 1, static_cast<int>(std::ceil(max_x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(min_y))), y1 = std::min(height - 1, static_cast<int>(std::ceil(max_y)));
  const double radius = style.weight * style.em;
  const int n = samples_per_axis * samples_per_axis;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      Vec3 colour;
      int covered = 0;
      for (int sy = 0; sy < samples_per_axis; ++sy) {
        for (int sx = 0; sx < samples_per_axis; ++sx) {
          const Point2 p{x + (sx + 0.5) / samples_per_axis, y + (sy + 0.5) / samples_per_axis};
          Point2 away;
          const double d = NearestStroke(glyphs, p, away);
          if (d < radius) {
            colour += MetalAt(style, radius - d, away, p.y, baseline);
            ++covered;
          } else if (d < radius + style.outline) {
            colour += kKeyline;
            ++covered;
          }
        }
      }
      if (covered == 0) continue;
      const double alpha = static_cast<double>(covered) / n;
      // Over whatever an earlier line left here.
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      layer.colour.pixels[i] = colour / n + layer.colour.pixels[i] * (1 - alpha);
      layer.alpha[i] = alpha + layer.alpha[i] * (1 - alpha);
    }
  }
}

void Composite(RgbImage& picture, const Layer& layer) {
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = layer.colour.pixels[i] + picture.pixels[i] * (1 - layer.alpha[i]);
  }
}

}  // namespace pictures
