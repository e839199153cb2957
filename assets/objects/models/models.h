// The twelve objects of the polygon show, each built in its own file.
//
// Axes of every model: z is up on the screen, +y points at the viewer and x runs to the
// viewer's left when all angles are 0 (the show divides by a negative depth, which mirrors
// both screen axes and keeps the axes right-handed). Fronts are modelled toward +y.
#pragma once

#include <string>
#include <vector>

#include "assets/objects/mesh.h"

namespace objects {

Mesh Flag();        // a chequered flag waving on a pole
Mesh Sphere();      // a faceted, chequered sphere
Mesh Head();        // a human head facing the viewer
Mesh Star();        // a five-pointed star with bevelled faces
Mesh Car();         // a low wedge-shaped sports car, 165 vertices, pivot-ready
Mesh Football();    // 12 pentagons and 20 hexagons
Mesh Sword();       // a long sword
Mesh Beer();        // a beer mug with a head of foam
Mesh Crook();       // a shepherd's crook, standing as the letter J
Mesh Heart();       // a puffed heart
Mesh Tripipe();     // three pipes crossing in one fitting
Mesh RobotHead();   // the head of a giant robot with a V crest

struct Model {
  std::string file;
  Mesh (*build)();
};

// Every object file of the show, in the order the show plays them.
const std::vector<Model>& ShowModels();

}  // namespace objects
