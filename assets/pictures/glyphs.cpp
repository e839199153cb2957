/*
 * Draws a small alphabet as polylines with an advance width, on a baseline at y = 0 with capitals
 * 1 high. GlyphFor has the whole table built on its first call, and a chain of Pen calls draws
 * each letter by adding points to a current stroke. That stroke is stored when Lift or Done is
 * called, or when the next Line or Arc starts somewhere else.
 */
#include "glyphs.h"

#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>

namespace pictures {
namespace {

// Builds a glyph pen stroke by pen stroke. Curves are flattened finely enough that the
// rendered outline shows no facets at the sizes the title card uses.
class Pen {
 public:
  Pen& Line(Point2 a, Point2 b) {
    Start(a);
    current_.push_back(b);
    return *this;
  }
  // Continues the current stroke straight to p.
  Pen& To(Point2 p) {
    current_.push_back(p);
    return *this;
  }
  // An elliptical arc around c from one angle to another, in degrees, counter-clockwise when
  // `to` is greater than `from`. Continues the current stroke if it ends where the arc begins.
  Pen& Arc(Point2 c, double rx, double ry, double from, double to) {
    // About one step per 4 degrees, with at least 8 for short arcs: a half turn gets 45 steps, the
    // 264 degrees of C get 66.
    const int steps = std::max(8, static_cast<int>(std::abs(to - from) / 4));
    for (int i = 0; i <= steps; ++i) {
      const double a = (from + (to - from) * i / steps) * std::numbers::pi / 180;
      const Point2 p{c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
      if (i == 0) {
        Start(p);
      } else {
        current_.push_back(p);
      }
    }
    return *this;
  }
  Pen& Lift() {
    // A lone point makes no line and is dropped. An empty stroke is skipped too, so Lift may be
    // called twice in a row.
    if (current_.size() > 1) glyph_.strokes.push_back(current_);
    current_.clear();
    return *this;
  }
  Glyph Done(double advance) {
    // Stores the last stroke, which would otherwise be missing from the glyph.
    Lift();
    glyph_.advance = advance;
    return glyph_;
  }

 private:
  void Start(Point2 p) {
    // The tolerance absorbs rounding in the cosine and sine: in R the arc's computed start meets
    // {0.34, 1}, so the stroke goes on unbroken and the point is not doubled.
    if (!current_.empty() && std::hypot(current_.back().x - p.x, current_.back().y - p.y) < 1e-6) return;
    Lift();
    current_.push_back(p);
  }
  Glyph glyph_;
  Stroke current_;
};

constexpr double kX = 0.68;  // height of the lower case

std::map<char, Glyph> BuildAlphabet() {
  std::map<char, Glyph> a;
  // Width without strokes.
  a[' '] = Glyph{0.45, {}};

  a['R'] = Pen()
               .Line({0, 0}, {0, 1})
               .To({0.34, 1})
               .Arc({0.34, 0.75}, 0.25, 0.25, 90, -90)
               .To({0, 0.5})
               .Lift()
               .Line({0.30, 0.5}, {0.62, 0})
               .Done(0.62);
  a['E'] = Pen()
               .Line({0.54, 1}, {0, 1})
               .To({0, 0})
               .To({0.54, 0})
               .Lift()
               .Line({0, 0.52}, {0.44, 0.52})
               .Done(0.54);
  a['T'] = Pen().Line({0, 1}, {0.64, 1}).Lift().Line({0.32, 1}, {0.32, 0}).Done(0.64);
  a['A'] = Pen()
               .Line({0, 0}, {0.35, 1})
               .To({0.70, 0})
               .Lift()
               .Line({0.14, 0.40}, {0.56, 0.40})
               .Done(0.70);
  // Starting and ending 48 degrees off the x axis leaves the opening on the right. The tips reach
  // x = 0.78, inside the advance.
  a['C'] = Pen().Arc({0.47, 0.5}, 0.47, 0.5, 48, 312).Done(0.82);

  a['t'] = Pen()
               .Line({0.12, 0.94}, {0.12, 0.17})
               .Arc({0.30, 0.17}, 0.18, 0.17, 180, 270)
               .To({0.40, 0})
               .Lift()
               .Line({-0.04, kX}, {0.36, kX})
               .Done(0.42);
  // The arch is a stroke of its own that overlaps the stem from 0.36 to 0.40. Its vertical radius,
  // kX - 0.40, brings the top to exactly lower-case height.
  a['h'] = Pen()
               .Line({0, 1}, {0, 0})
               .Lift()
               .Line({0, 0.36}, {0, 0.40})
               .Arc({0.25, 0.40}, 0.25, kX - 0.40, 180, 0)
               .To({0.5, 0})
               .Done(0.5);
  a['e'] = Pen()
               .Line({0.02, 0.34}, {0.60, 0.34})
               .Arc({0.31, 0.34}, 0.29, 0.34, 0, 310)
               .Done(0.62);
  a['a'] = Pen()
               .Arc({0.29, 0.34}, 0.29, 0.34, 0, 360)
               .Lift()
               .Line({0.58, kX}, {0.58, 0})
               .Done(0.58);
  a['m'] = Pen()
               .Line({0, kX}, {0, 0})
               .Lift()
               .Line({0, 0.38}, {0, 0.42})
               .Arc({0.21, 0.42}, 0.21, kX - 0.42, 180, 0)
               .To({0.42, 0})
               .Lift()
               .Line({0.42, 0.38}, {0.42, 0.42})
               .Arc({0.63, 0.42}, 0.21, kX - 0.42, 180, 0)
               .To({0.84, 0})
               .Done(0.84);
  a['n'] = Pen()
               .Line({0, kX}, {0, 0})
               .Lift()
               .Line({0, 0.36}, {0, 0.40})
               .Arc({0.25, 0.40}, 0.25, kX - 0.40, 180, 0)
               .To({0.5, 0})
               .Done(0.5);
  // The stem runs to -0.3, below the baseline.
  a['p'] = Pen()
               .Line({0, kX}, {0, -0.3})
               .Lift()
               .Arc({0.29, 0.34}, 0.29, 0.34, 0, 360)
               .Done(0.58);
  a['r'] = Pen()
               .Line({0, kX}, {0, 0})
               .Lift()
               .Line({0, 0.34}, {0, 0.38})
               .Arc({0.28, 0.38}, 0.28, kX - 0.38, 180, 60)
               .Done(0.40);
  // Two bowls turning opposite ways meet at the middle of the s.
  a['s'] = Pen()
               .Arc({0.24, 0.51}, 0.24, 0.17, 25, 270)
               .Arc({0.24, 0.17}, 0.24, 0.17, 90, -155)
               .Done(0.48);
  return a;
}

}  // namespace

const Glyph& GlyphFor(char c) {
  // Built once and kept until the program ends, so returned references stay valid.
  static const std::map<char, Glyph> alphabet = BuildAlphabet();
  const auto it = alphabet.find(c);
  // Characters outside the table are refused, not skipped. Case matters: there is an h but no H.
  if (it == alphabet.end()) throw std::invalid_argument(std::string("no glyph for '") + c + "'");
  return it->second;
}

}  // namespace pictures
