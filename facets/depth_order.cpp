#include "facets/depth_order.h"

#include "facets/wrap.h"
#include "pc/dos.h"

namespace facets {

std::int16_t PolygonOrderList[kMaxPolygons];
std::int16_t NumOfSortedPolygons;

void MakePolygonList() {
  std::int16_t n = 0;
  for (int i = 0; i < Object.NumOfPolygons; i++) {
    const PolygonTYPE& p = Object.Polygon[i];
    const VertexTYPE& c0 = Object.Vertex[p.Vertex[0]];
    const VertexTYPE& c1 = Object.Vertex[p.Vertex[1]];
    const VertexTYPE& c2 = Object.Vertex[p.Vertex[2]];
    // Counter-clockwise on the screen (y down) is the front. The products are formed at
    // full width, so the test is the exact sign of the cross product at any size.
    const std::int64_t lhs = std::int64_t{c1.Vsx - c0.Vsx} * (c2.Vsy - c0.Vsy);
    const std::int64_t rhs = std::int64_t{c1.Vsy - c0.Vsy} * (c2.Vsx - c0.Vsx);
    if (lhs < rhs) PolygonOrderList[n++] = static_cast<std::int16_t>(i);
  }
  NumOfSortedPolygons = n;
}

void SortPolygons() {
  for (int i = 0; i < Object.NumOfPolygons; i++) {
    PolygonTYPE& p = Object.Polygon[i];
    // With the object in front of the viewer every depth is below -1, so maxz stays 0
    // and the key is twice the depth of the polygon's farthest corner.
    std::int16_t minz = -1, maxz = 0;
    for (int j = 0; j < p.NumOfVertices; j++) {
      const std::int16_t z = Object.Vertex[p.Vertex[j]].Vsz;
      if (z < minz) minz = z;
      if (z > maxz) maxz = z;
    }
    p.zcenter = static_cast<std::int16_t>(Add16(maxz, minz) * 2);
  }
  dos::qsort(PolygonOrderList, static_cast<std::size_t>(NumOfSortedPolygons),
             sizeof PolygonOrderList[0], ComparePolygons);
}

int ComparePolygons(const void* a, const void* b) {
  const std::int16_t za = Object.Polygon[*static_cast<const std::int16_t*>(a)].zcenter;
  const std::int16_t zb = Object.Polygon[*static_cast<const std::int16_t*>(b)].zcenter;
  if (za < zb) return -1;
  if (za > zb) return 1;
  return 0;
}

}  // namespace facets
