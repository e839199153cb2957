// The four figures of the show, built of balls about 60 units apart: a ball's sprite is
// 100 units across at the object's distance, so neighbours overlap and read as one body.
#pragma once

#include <vector>

#include "assets/balls/ball_file.h"

namespace balls {

std::vector<Point> StandingMan();    // a man standing upright, arms at his sides
std::vector<Point> CoiledSpring();   // five turns of a spring around the vertical axis
std::vector<Point> Sphere();         // rings of latitude on a sphere
std::vector<Point> Emblem();         // the production's mark: an R inside a ring, flat

}  // namespace balls
