// Building blocks the models are made of. Every helper adds closed solids (or, for
// Bridge and Cap, the pieces of one) with faces wound counter-clockwise from outside.
#pragma once

#include <functional>
#include <vector>

#include "assets/objects/mesh.h"

namespace objects {

// A station of a loft: where the cross-section sits and how large it is. Scale 0 makes
// the station a single point (a pole or a tip).
struct Station {
  Vec3 centre;
  double scale = 1;
};

// Orthonormal frame of a cross-section: the section's own x and y axes; the solid runs
// along their cross product, ex x ey.
struct Frame {
  Vec3 centre;
  Vec3 ex{1, 0, 0}, ey{0, 1, 0};
};

// Colour of band `band` (between station band and band + 1), side `side` of a loft or tube.
using RampPattern = std::function<int(int band, int side)>;
RampPattern Solid(int ramp);

// A regular polygon of `sides` corners, counter-clockwise, the first at angle `phase` (radians).
std::vector<Vec3> RegularPolygon(int sides, double radius, double phase = 0);

// Points `centre + p.x ex + p.y ey` of a 2D outline placed in a frame.
std::vector<Vec3> Place(const std::vector<Vec3>& outline, const Frame& frame, double scale = 1);

// Quads between two corner rings of equal size, ring a then ring b (b further along the
// direction around which both rings run counter-clockwise). Open when `closed` is false.
void Bridge(Mesh& mesh, const std::vector<int>& a, const std::vector<int>& b, const RampPattern& ramp,
            int band = 0, bool closed = true);

// A loft: one counter-clockwise cross-section (in the frame's ex, ey plane) repeated at
// every station, scaled and moved. Successive stations walk round the solid's profile with
// the solid on their left, so faces point outward; ends with a non-zero scale are capped
// (the first facing back along the frame's ez, the last facing forward). Since every ring
// is a scaled copy of one outline, every side quad is exactly flat. Returns the rings.
std::vector<std::vector<int>> Loft(Mesh& mesh, const std::vector<Vec3>& section, const Frame& axes,
                                   const std::vector<Station>& stations, const RampPattern& ramp,
                                   int start_cap_ramp = 0, int end_cap_ramp = 0);

// A solid of revolution about the frame's ez axis: profile points (radius, height) from the
// bottom pole round to the top one, with the solid on the left of the walk.
std::vector<std::vector<int>> Lathe(Mesh& mesh, const Frame& axes, const std::vector<std::pair<double, double>>& profile,
                                    int sides, const RampPattern& ramp, double phase = 0);

// A tube: the cross-section carried through a list of frames (a bent path turns the
// frames about one axis, which keeps the side quads flat), capped at both ends.
std::vector<std::vector<int>> Tube(Mesh& mesh, const std::vector<Vec3>& section, const std::vector<Frame>& path,
                                   const RampPattern& ramp, int start_cap_ramp, int end_cap_ramp);

// A prism: a counter-clockwise outline in the frame's ex, ey plane extruded from depth
// `from` to depth `to` along ez. Concave outlines are fine; their caps are cut into
// convex pieces.
void Prism(Mesh& mesh, const std::vector<Vec3>& outline, const Frame& axes, double from, double to, int side_ramp,
           int cap_ramp);

// A box with edges along the frame's axes, half sizes h.
void Block(Mesh& mesh, const Frame& axes, Vec3 h, int ramp);

// The convex hull of a point set, one face per flat side; `ramp` picks each face's colour
// from its outward unit normal and its corner count.
void ConvexHull(Mesh& mesh, const std::vector<Vec3>& points, const std::function<int(Vec3 normal, int corners)>& ramp);

// Flat faces of the convex hull, each as corner positions into `points`, counter-clockwise
// seen from outside.
std::vector<std::vector<int>> HullFaces(const std::vector<Vec3>& points);

}  // namespace objects
