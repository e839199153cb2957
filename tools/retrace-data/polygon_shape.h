// The shape of one polygon in space: whether the show can draw it as it stands. The show
// takes a polygon's normal and its front side from its first three corners and fills it
// as a fan of triangles from corner 0, so a polygon must be flat, convex, wind once
// around, and not start with three corners on one line.
#pragma once

#include <array>
#include <vector>

namespace rdata {

using Point3 = std::array<double, 3>;

Point3 Sub(const Point3& a, const Point3& b);
Point3 Cross(const Point3& a, const Point3& b);
double Dot(const Point3& a, const Point3& b);
double Length(const Point3& a);

struct FaceShape {
  bool degenerate = false;       // no area at all: every corner on one line or point
  bool start_collinear = false;  // corners 0, 1 and 2 on one line (or two of them equal)
  bool planar = true;
  bool convex = true;            // also false for a polygon that crosses itself
  double plane_deviation = 0;    // farthest corner from the polygon's plane, in units
  double tolerance = 0;          // how far a corner may stray from flat or convex
};

// How far a corner may lie off the polygon's plane, or inside the line of its two
// neighbours, before the polygon counts as bent or concave: one unit (whole-unit rounding
// alone moves corners by up to 0.87), or 1% of the polygon's size for large ones.
double ShapeTolerance(const std::vector<Point3>& corners);

// The polygon's normal by Newell's method: the sum over its edges, pointing to the side
// from which the corners run counter-clockwise; its length is twice the area.
Point3 NewellNormal(const std::vector<Point3>& corners);

FaceShape AnalyseFace(const std::vector<Point3>& corners);

// The first corner k from which corners k, k+1 and k+2 are not on one line, or -1.
int UsableStart(const std::vector<Point3>& corners);

// The corners in the polygon's own plane, seen from the side of its normal, so that a
// counter-clockwise polygon stays counter-clockwise.
std::vector<std::array<double, 2>> FlattenFace(const std::vector<Point3>& corners);

}  // namespace rdata
