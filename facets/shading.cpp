#include "facets/shading.h"

#include <cmath>

#include "facets/object.h"
#include "facets/tables.h"
#include "facets/wrap.h"

namespace facets {

LightSourceTYPE LightSource;
Fixedpoint DotProduct;

namespace {

constexpr int kRampSize = 16;
constexpr int kDarkest = kRampSize - 1;

// x / length as a 16.16 number, truncated toward zero; 0 for a zero-length vector.
Fixedpoint UnitComponent(double x, double length) {
  if (!(length > 0.0)) return 0;
  return static_cast<Fixedpoint>(x / length * 65536.0);
}

}  // namespace

void CalculateNormals() {
  for (int i = 0; i < Object.NumOfPolygons; i++) {
    PolygonTYPE& p = Object.Polygon[i];
    const VertexTYPE& a = Object.Vertex[p.Vertex[0]];
    const VertexTYPE& b = Object.Vertex[p.Vertex[1]];
    const VertexTYPE& c = Object.Vertex[p.Vertex[2]];
    const double x1 = a.Vox / 65536.0, y1 = a.Voy / 65536.0, z1 = a.Voz / 65536.0;
    const double x2 = b.Vox / 65536.0, y2 = b.Voy / 65536.0, z2 = b.Voz / 65536.0;
    const double x3 = c.Vox / 65536.0, y3 = c.Voy / 65536.0, z3 = c.Voz / 65536.0;

    // (A - B) x (A - C).
    const double xlen = (y1 - y2) * (z1 - z3) - (z1 - z2) * (y1 - y3);
    const double ylen = (z1 - z2) * (x1 - x3) - (x1 - x2) * (z1 - z3);
    const double zlen = (x1 - x2) * (y1 - y3) - (y1 - y2) * (x1 - x3);
    const double length = std::sqrt(xlen * xlen + ylen * ylen + zlen * zlen);

    // Collinear or repeated corners give no direction: the zero normal shades the
    // polygon as seen edge-on, with its ramp's darkest entry.
    p.Nox = UnitComponent(xlen, length);
    p.Noy = UnitComponent(ylen, length);
    p.Noz = UnitComponent(zlen, length);
  }
}

void SetupLightSource() {
  const double x = 0.0, y = 0.0, z = 10.0;
  const double length = std::sqrt(x * x + y * y + z * z);
  LightSource.x = UnitComponent(x, length);
  LightSource.y = UnitComponent(y, length);
  LightSource.z = UnitComponent(z, length);
}

void RotateNormals() {
  const Fixedpoint cx = cosine[Object.Ax], sx = sine[Object.Ax];
  const Fixedpoint cy = cosine[Object.Ay], sy = sine[Object.Ay];
  for (int i = 0; i < Object.NumOfPolygons; i++) {
    PolygonTYPE& p = Object.Polygon[i];
    p.Nwz = FixSub(FixedMul(p.Noy, cx), FixedMul(p.Noz, sx));
    p.Nwy = FixAdd(FixedMul(p.Noy, sx), FixedMul(p.Noz, cx));
    p.Nwx = p.Nox;

    const Fixedpoint x1 = p.Nwx, z1 = p.Nwz;
    p.Nwx = FixSub(FixedMul(x1, cy), FixedMul(z1, sy));
    p.Nwz = FixAdd(FixedMul(x1, sy), FixedMul(z1, cy));

    // The turn by Az leaves depth alone, and depth is all the shading reads. The viewer
    // looks down the negative depth axis, hence the sign.
    p.Nwz = FixNeg(p.Nwz);
  }
}

void CalculateColor() {
  for (int i = 0; i < Object.NumOfPolygons; i++) {
    PolygonTYPE& p = Object.Polygon[i];
    const std::int16_t ramp = static_cast<std::int16_t>(p.color * kRampSize);
    DotProduct = FixedMul(p.Nwz, LightSource.z);
    if (DotProduct < 0) {
      // floor(16 x DotProduct): -16 for a face turned straight at the viewer, -1 for one
      // nearly edge-on. Rounding in the turns can push a full-on face a hair past -1.0;
      // it still takes the lightest entry rather than the last one of the ramp below.
      std::int16_t s = FixedInt(FixedMul(DotProduct, 0x100000));
      if (s < -kRampSize) s = -kRampSize;
      p.shadedcolor = Add16(ramp, kRampSize + s);
    } else {
      p.shadedcolor = Add16(ramp, kDarkest);
    }
  }
}

}  // namespace facets
