/*
 * Carries the loaded object through one frame: projection fills the screen coordinates and box 1,
 * shading and depth ordering prepare colours and the list, and drawing paints the hidden page
 * before the flip shows it.
 */
#include "facets/frame.h"

#include "facets/depth_order.h"
#include "facets/object.h"
#include "facets/projection.h"
#include "facets/shading.h"
#include "pc/xlib.h"

namespace facets {

void DisplayObject() {
  RotateObject();
  RotateNormals();
  CalculateColor();
  MakePolygonList();
  SortPolygons();
  DrawPolygons();
  x_page_flip(0, 0);
}

void DrawPolygons() {
  // The hidden page last got a picture two frames ago: box 3 is where that object lay.
  x_rect_fill(eboxleft3, eboxtop3, eboxright3 + 1, eboxbottom3 + 1, HiddenPageOffs, 0);

  for (int i = 0; i < NumOfSortedPolygons; i++) {
    const PolygonTYPE& p = Object.Polygon[PolygonOrderList[i]];
    const VertexTYPE& first = Object.Vertex[p.Vertex[0]];
    // A polygon of n corners gives n - 2 triangles sharing corner 0: five corners give (0,1,2),
    // (0,2,3) and (0,3,4).
    for (int j = 0; j < p.NumOfVertices - 2; j++) {
      const VertexTYPE& b = Object.Vertex[p.Vertex[j + 1]];
      const VertexTYPE& c = Object.Vertex[p.Vertex[j + 2]];
      x_triangle(first.Vsx, first.Vsy, b.Vsx, b.Vsy, c.Vsx, c.Vsy,
                 static_cast<unsigned>(p.shadedcolor), HiddenPageOffs);
    }
  }

  // Oldest first: box 3 must take box 2 before box 2 is overwritten by box 1.
  eboxtop3 = eboxtop2;
  eboxbottom3 = eboxbottom2;
  eboxleft3 = eboxleft2;
  eboxright3 = eboxright2;
  eboxtop2 = eboxtop1;
  eboxbottom2 = eboxbottom1;
  eboxleft2 = eboxleft1;
  eboxright2 = eboxright1;
}

}  // namespace facets
