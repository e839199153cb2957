/*
 * Draws an object in one pose into an image of palette indices, with no depth buffer. Render
 * projects the vertices, picks one colour per polygon, then fills the polygons that face the
 * viewer from the farthest to the nearest, so nearer ones overwrite those behind. Positions, sines
 * and normals are 16.16 fixed point. The colours are indices into the ramps that ShowPalette lays
 * out, so the two have to agree.
 */
#include "assets/objects/preview/render.h"

#include <algorithm>
#include <cmath>

namespace objects::preview {

namespace {

using Fixed = std::int32_t;

// The product is formed in 64 bits and cut to 32, so a result out of range wraps, whereas Div
// clamps. The shift rounds down, also for negative values.
Fixed Mul(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<std::uint32_t>(static_cast<std::uint64_t>((static_cast<std::int64_t>(a) * b) >> 16)));
}

Fixed Div(Fixed a, Fixed b) {
  if (b == 0) return a >= 0 ? INT32_MAX : INT32_MIN;
  const std::int64_t q = (static_cast<std::int64_t>(a) * 65536) / b;
  return static_cast<Fixed>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

// Rounds down, so -0.5 gives -1.
int IntPart(Fixed v) { return static_cast<std::int16_t>(v >> 16); }

// One entry per half degree: index 180 is 90 degrees. Pose angles are used as indices directly, so
// they must lie in 0 to 719.
struct Tables {
  Fixed cosine[720], sine[720];
  Tables() {
    for (int i = 0; i < 720; i++) {
      const long double theta = i * 360.0L / 720.0L * 3.14159265L / 180.0L;
      cosine[i] = static_cast<Fixed>(std::cos(theta) * 65536.0L);
      sine[i] = static_cast<Fixed>(std::sin(theta) * 65536.0L);
    }
  }
};

const Tables& AngleTables() {
  static const Tables tables;
  return tables;
}

// ceil(a / b) for b > 0.
int CeilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

}  // namespace

// Turns each vertex about x, then y, then z, and only then moves it by the pose's offset, so the
// object spins about its own origin. The order of the turns matters.
std::vector<ScreenVertex> Project(const formats::TslObject& object, const Pose& pose) {
  const Tables& t = AngleTables();
  const Fixed cx = t.cosine[pose.Ax], sx = t.sine[pose.Ax], cy = t.cosine[pose.Ay], sy = t.sine[pose.Ay];
  const Fixed cz = t.cosine[pose.Az], sz = t.sine[pose.Az];
  std::vector<ScreenVertex> screen;
  for (const auto& v : object.vertices) {
    const Fixed ox = v[0] * 65536, oy = v[1] * 65536, oz = v[2] * 65536;
    Fixed wz = Mul(oy, cx) - Mul(oz, sx);
    Fixed wy = Mul(oy, sx) + Mul(oz, cx);
    Fixed wx = ox;
    // Held apart because the next line still needs the old wx.
    const Fixed x2 = Mul(wx, cy) - Mul(wz, sy);
    wz = Mul(wx, sy) + Mul(wz, cy);
    wx = x2;
    const Fixed x3 = Mul(wx, cz) - Mul(wy, sz);
    wy = Mul(wx, sz) + Mul(wy, cz);
    wx = x3;
    const Fixed z = wz + pose.Oz;
    // 0x1000000 is 256 in fixed point, and (160, 120) is the screen centre. With x = 100 and z =
    // -800 the quotient is -0.125, times 256 is -32, so the point lands at 128: a negative depth
    // puts positive x to the left and positive y up.
    const int sxp = static_cast<std::int16_t>(IntPart(Mul(Div(wx + pose.Ox, z), 0x1000000)) + 160);
    const int syp = static_cast<std::int16_t>(IntPart(Mul(Div(wy + pose.Oy, z), 0x1000000)) + 120);
    screen.push_back({sxp, syp, IntPart(z)});
  }
  return screen;
}

std::vector<int> PaintingOrder(const formats::TslObject& object, const std::vector<ScreenVertex>& screen) {
  std::vector<int> order;
  std::vector<int> key(object.polygons.size());
  for (std::size_t i = 0; i < object.polygons.size(); i++) {
    const auto& c = object.polygons[i].corners;
    const ScreenVertex a = screen[c[0]], b = screen[c[1]], d = screen[c[2]];
    // Keeps polygons whose first three corners run counter-clockwise on the screen, where y grows
    // downward. Those seen edge-on have no area and are dropped too.
    if (static_cast<long>(b.x - a.x) * (d.y - a.y) < static_cast<long>(b.y - a.y) * (d.x - a.x)) {
      order.push_back(static_cast<int>(i));
    }
    // While all depths are negative, maxz stays 0 and the farthest corner alone sets the key:
    // depths -700, -820 and -760 give -1640.
    int minz = -1, maxz = 0;
    for (int k : c) {
      minz = std::min(minz, screen[k].depth);
      maxz = std::max(maxz, screen[k].depth);
    }
    key[i] = static_cast<std::int16_t>((maxz + minz) * 2);
  }
  // Lower keys are farther away and come first; equal keys keep the object's polygon order.
  std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return key[p] < key[q]; });
  return order;
}

// Shades by how squarely a polygon faces along the view axis. Only Ax and Ay are used, since a
// turn about z leaves the z part of a normal unchanged.
std::vector<int> ShadedColours(const formats::TslObject& object, const Pose& pose) {
  const Tables& t = AngleTables();
  const Fixed cx = t.cosine[pose.Ax], sx = t.sine[pose.Ax], cy = t.cosine[pose.Ay], sy = t.sine[pose.Ay];
  std::vector<int> colours;
  for (const formats::TslPolygon& p : object.polygons) {
    const auto& a = object.vertices[p.corners[0]];
    const auto& b = object.vertices[p.corners[1]];
    const auto& c = object.vertices[p.corners[2]];
    const double x1 = a[0], y1 = a[1], z1 = a[2], x2 = b[0], y2 = b[1], z2 = b[2], x3 = c[0], y3 = c[1], z3 = c[2];
    const double xl = (y1 - y2) * (z1 - z3) - (z1 - z2) * (y1 - y3);
    const double yl = (z1 - z2) * (x1 - x3) - (x1 - x2) * (z1 - z3);
    const double zl = (x1 - x2) * (y1 - y3) - (y1 - y2) * (x1 - x3);
    const double len = std::sqrt(xl * xl + yl * yl + zl * zl);
    // Corners on one line have no normal; a zero normal ends up at the dark end of the ramp.
    const Fixed nx = len > 0 ? static_cast<Fixed>(xl / len * 65536.0) : 0;
    const Fixed ny = len > 0 ? static_cast<Fixed>(yl / len * 65536.0) : 0;
    const Fixed nz = len > 0 ? static_cast<Fixed>(zl / len * 65536.0) : 0;
    const Fixed wz1 = Mul(ny, cx) - Mul(nz, sx);
    const Fixed wz = -(Mul(nx, sy) + Mul(wz1, cy));
    const Fixed dot = Mul(wz, 0x10000);
    const int base = 16 * p.ramp;
    // A dot of -1 faces the viewer squarely and gives base, the light end; -0.5 gives base + 16 -
    // 8 = base + 8. Zero or more takes the darkest entry.
    colours.push_back(dot < 0 ? base + 16 + IntPart(Mul(dot, 0x100000)) : base + 15);
  }
  return colours;
}

void FillTriangle(std::vector<std::uint8_t>& pixels, int x0, int y0, int x1, int y1, int x2, int y2,
                  std::uint8_t colour) {
  struct P {
    int x, y;
  } p[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
  std::sort(p, p + 3, [](P a, P b) { return a.y < b.y; });
  if (p[0].y == p[2].y) return;
  if (static_cast<long>(p[1].x - p[0].x) * (p[2].y - p[0].y) == static_cast<long>(p[2].x - p[0].x) * (p[1].y - p[0].y)) {
    return;
  }
  // Rounds up to a whole column: from (10, 0) to (13, 4), row 2 is at 10 + 1.5, so 12.
  auto edge = [](P a, P b, int y) { return a.x + CeilDiv((y - a.y) * (b.x - a.x), b.y - a.y); };
  // The top row is left out and the bottom one drawn, so triangles meeting at a level edge don't
  // both paint that row.
  for (int y = p[0].y + 1; y <= p[2].y; y++) {
    const int xl = edge(p[0], p[2], y);
    // The choice of edge also keeps the divisor above zero: a level edge is never asked for a row.
    const int xs = y <= p[1].y ? edge(p[0], p[1], y) : edge(p[1], p[2], y);
    // The middle corner may lie on either side of the long edge.
    const int left = std::min(xl, xs), right = std::max(xl, xs);
    if (left >= right || y < 0 || y >= kHeight) continue;
    for (int x = std::max(left, 0); x <= std::min(right, 315); x++) pixels[y * kWidth + x] = colour;
  }
}

std::vector<std::uint8_t> Render(const formats::TslObject& object, const Pose& pose) {
  std::vector<std::uint8_t> pixels(kWidth * kHeight, 0);
  const auto screen = Project(object, pose);
  const auto colours = ShadedColours(object, pose);
  for (int i : PaintingOrder(object, screen)) {
    const auto& c = object.polygons[i].corners;
    // Splits the polygon into a fan from its first corner, which covers it properly only if it is
    // convex. Five corners give three triangles.
    for (std::size_t j = 0; j + 2 < c.size(); j++) {
      FillTriangle(pixels, screen[c[0]].x, screen[c[0]].y, screen[c[j + 1]].x, screen[c[j + 1]].y, screen[c[j + 2]].x,
                   screen[c[j + 2]].y, static_cast<std::uint8_t>(colours[i]));
    }
  }
  return pixels;
}

// Entries 0 to 15 are single colours; after them come 15 ramps of 16, each blended evenly from its
// first end to its second. Channels run from 0 to 63.
std::array<std::uint8_t, 768> ShowPalette() {
  struct Rgb {
    int r, g, b;
  };
  static constexpr Rgb kBase[16] = {{0, 0, 0},    {0, 0, 63},   {0, 63, 0},   {0, 42, 42},  {63, 0, 0},   {63, 0, 63},
                                    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {48, 48, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr Rgb kEnds[15][2] = {
      {{59, 59, 59}, {32, 32, 32}}, {{58, 17, 17}, {42, 0, 0}},   {{23, 51, 23}, {0, 27, 0}},
      {{62, 62, 35}, {61, 61, 0}},  {{31, 50, 50}, {6, 29, 29}},  {{27, 27, 45}, {6, 6, 27}},
      {{48, 28, 48}, {28, 6, 28}},  {{47, 30, 18}, {10, 8, 3}},   {{26, 26, 26}, {8, 8, 8}},
      {{63, 50, 42}, {63, 41, 24}}, {{38, 38, 38}, {8, 8, 8}},    {{33, 33, 63}, {0, 0, 63}},
      {{58, 48, 17}, {58, 33, 0}},  {{63, 43, 43}, {63, 21, 21}}, {{63, 63, 63}, {50, 50, 50}}};
  std::array<std::uint8_t, 768> palette{};
  for (int i = 0; i < 16; i++) {
    palette[3 * i] = static_cast<std::uint8_t>(kBase[i].r);
    palette[3 * i + 1] = static_cast<std::uint8_t>(kBase[i].g);
    palette[3 * i + 2] = static_cast<std::uint8_t>(kBase[i].b);
  }
  for (int r = 0; r < 15; r++) {
    for (int k = 0; k < 16; k++) {
      const Rgb a = kEnds[r][0], b = kEnds[r][1];
      // Ramp number r + 1 starts at 16 * (r + 1), matching the base in ShadedColours. For r = 0
      // and k = 5, entry 21 gets 59 - 27 * 5 / 15 = 50 in each channel.
      const int e = 16 * (r + 1) + k;
      palette[3 * e] = static_cast<std::uint8_t>(std::lround(a.r + (b.r - a.r) * k / 15.0));
      palette[3 * e + 1] = static_cast<std::uint8_t>(std::lround(a.g + (b.g - a.g) * k / 15.0));
      palette[3 * e + 2] = static_cast<std::uint8_t>(std::lround(a.b + (b.b - a.b) * k / 15.0));
    }
  }
  return palette;
}

}  // namespace objects::preview
