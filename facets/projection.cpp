#include "facets/projection.h"

#include <algorithm>

#include "facets/object.h"
#include "facets/tables.h"
#include "facets/wrap.h"

namespace facets {

std::int16_t eboxtop1, eboxbottom1, eboxleft1, eboxright1;
std::int16_t eboxtop2, eboxbottom2, eboxleft2, eboxright2;
std::int16_t eboxtop3, eboxbottom3, eboxleft3, eboxright3;

namespace {

constexpr Fixedpoint kFocalLength = 0x1000000;  // 256.0 pixels
constexpr std::int16_t kCentreX = 160;
constexpr std::int16_t kCentreY = 120;

}  // namespace

void RotateObject() {
  const Fixedpoint cx = cosine[Object.Ax], sx = sine[Object.Ax];
  const Fixedpoint cy = cosine[Object.Ay], sy = sine[Object.Ay];
  const Fixedpoint cz = cosine[Object.Az], sz = sine[Object.Az];

  eboxtop1 = 240;
  eboxleft1 = 320;
  eboxright1 = 0;
  eboxbottom1 = 0;

  for (int i = 0; i < Object.NumOfVertices; i++) {
    VertexTYPE& v = Object.Vertex[i];

    // By Ax: the turned y becomes depth and the turned z the vertical, so an unturned
    // file's z axis points up the screen and its y axis into it.
    v.Vwz = FixSub(FixedMul(v.Voy, cx), FixedMul(v.Voz, sx));
    v.Vwy = FixAdd(FixedMul(v.Voy, sx), FixedMul(v.Voz, cx));
    v.Vwx = v.Vox;

    // By Ay, in the x-depth plane.
    const Fixedpoint x1 = v.Vwx, z1 = v.Vwz;
    v.Vwx = FixSub(FixedMul(x1, cy), FixedMul(z1, sy));
    v.Vwz = FixAdd(FixedMul(x1, sy), FixedMul(z1, cy));

    // By Az, in the screen plane.
    const Fixedpoint x2 = v.Vwx, y2 = v.Vwy;
    v.Vwx = FixSub(FixedMul(x2, cz), FixedMul(y2, sz));
    v.Vwy = FixAdd(FixedMul(x2, sz), FixedMul(y2, cz));

    // Depth is negative in front of the viewer, so the division mirrors both axes.
    // FixedDiv saturates at Z = 0 instead of trapping; the 16-bit sums then wrap.
    const Fixedpoint z = FixAdd(v.Vwz, Object.Oz);
    v.Vsx = Add16(FixedInt(FixedMul(FixedDiv(FixAdd(v.Vwx, Object.Ox), z), kFocalLength)), kCentreX);
    v.Vsy = Add16(FixedInt(FixedMul(FixedDiv(FixAdd(v.Vwy, Object.Oy), z), kFocalLength)), kCentreY);
    v.Vsz = FixedInt(z);

    eboxleft1 = std::min(eboxleft1, v.Vsx);
    eboxright1 = std::max(eboxright1, v.Vsx);
    eboxtop1 = std::min(eboxtop1, v.Vsy);
    eboxbottom1 = std::max(eboxbottom1, v.Vsy);
  }

  // Only the outer sides are clamped: a box wholly off one side stays inverted and
  // erases nothing.
  if (eboxleft1 < 0) eboxleft1 = 0;
  if (eboxtop1 < 0) eboxtop1 = 0;
  if (eboxright1 > 319) eboxright1 = 319;
  if (eboxbottom1 > 239) eboxbottom1 = 239;
}

}  // namespace facets
