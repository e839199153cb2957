// The one object on show: its vertices and polygons as loaded from an object file, and
// the per-frame fields the pipeline writes into them. Plain records with fixed arrays:
// nothing is allocated, ever.
#pragma once

#include <cstdint>

#include "common/fixedl.h"

namespace facets {

inline constexpr int kMaxVertices = 300;
inline constexpr int kMaxPolygons = 300;
inline constexpr int kMinCorners = 3;
inline constexpr int kMaxCorners = 20;

struct VertexTYPE {
  Fixedpoint Vox, Voy, Voz;  // object space, whole units
  Fixedpoint Vwx, Vwy, Vwz;  // after the three turns, before translation
  std::int16_t Vsx, Vsy;     // screen pixel
  std::int16_t Vsz;          // integer part of the translated depth (the sort key's input)
};

struct PolygonTYPE {
  std::int16_t NumOfVertices;          // corners, 3 to 20
  std::int16_t Vertex[kMaxCorners];    // corner vertex indexes, in winding order
  std::int16_t color;                  // colour ramp from the file
  std::int16_t shadedcolor;            // palette index of this frame
  std::int16_t zcenter;                // depth sort key of this frame
  Fixedpoint Nox, Noy, Noz;            // unit normal in object space
  Fixedpoint Nwx, Nwy, Nwz;            // turned normal
};

struct ObjectTYPE {
  Fixedpoint Ox, Oy, Oz;         // position of the object's origin
  std::int16_t Ax, Ay, Az;       // angles in half degrees, 0 to 719
  std::int16_t NumOfVertices;
  VertexTYPE Vertex[kMaxVertices];
  std::int16_t NumOfPolygons;
  PolygonTYPE Polygon[kMaxPolygons];
};

extern ObjectTYPE Object;

// Replaces the vertices and polygons of `Object` with those of the named object file
// (little-endian 16-bit words: vertex count, x y z per vertex, polygon count, then per
// polygon its corner count, corner indexes and colour ramp). A file that cannot be opened,
// or that breaks the object's limits, is reported on standard output and leaves `Object`
// exactly as it was. Position and angles are never touched.
void LoadObject(const char* filename);

}  // namespace facets
