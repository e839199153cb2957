// Geometry of a small ray tracer: a flat list of solid primitives, gathered into groups that
// share a bounding sphere so that a ray skips a whole gear or arm at once.
#pragma once

#include <vector>

#include "assets/pictures/vec3_names.h"

namespace pictures {


struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

enum class Shape { kSphere, kCylinder, kCapsule, kAnnulus, kBox };

// One solid. Which fields count depends on the shape:
//   sphere:   a = centre, radius
//   cylinder: a = centre of the bottom cap, axis (unit), height, radius; closed by both caps
//   capsule:  a and b = ends of the core segment, radius
//   annulus:  a = centre, axis = normal, inner_radius .. radius; flat, seen from both sides
//   box:      a = centre, axis/u/v = its three unit edge directions, half = half-extents
struct Primitive {
  Shape shape = Shape::kSphere;
  Vec3 a, b;
  Vec3 axis{0, 1, 0}, u{1, 0, 0}, v{0, 0, 1};
  Vec3 half;
  double radius = 0, inner_radius = 0, height = 0;
  int material = 0;
  bool casts_shadow = true;
};

struct Hit {
  double t = 0;
  Vec3 point;
  Vec3 normal;  // unit, facing against the ray
  int primitive = -1;
};

class Scene {
 public:
  int AddSphere(Vec3 centre, double radius, int material);
  int AddCylinder(Vec3 bottom, Vec3 axis, double height, double radius, int material);
  int AddCapsule(Vec3 a, Vec3 b, double radius, int material);
  int AddAnnulus(Vec3 centre, Vec3 normal, double inner, double outer, int material);
  int AddBox(Vec3 centre, Vec3 axis, Vec3 u, Vec3 half, int material);  // v = axis x u

  // Primitives added between BeginGroup and EndGroup are tested only by rays that pass
  // through their common bounding sphere. Primitives outside a group form groups of one.
  void BeginGroup();
  void EndGroup();

  const Primitive& primitive(int index) const { return primitives_[index]; }
  Primitive& primitive(int index) { return primitives_[index]; }

  // The nearest surface with t in (t_min, t_max), if any.
  bool Intersect(const Ray& ray, double t_min, double t_max, Hit& hit) const;
  // Whether any shadow-casting surface lies on the ray within (t_min, t_max).
  bool Occluded(const Ray& ray, double t_min, double t_max) const;

 private:
  struct Group {
    Vec3 centre;
    double radius = 0;
    int first = 0, count = 0;
  };
  int Add(const Primitive& p);
  std::vector<Primitive> primitives_;
  std::vector<Group> groups_;
  int open_group_ = -1;
};

// Bounding sphere of one primitive: centre and radius.
void BoundingSphere(const Primitive& p, Vec3& centre, double& radius);

// Nearest intersection of the ray with one primitive, t in (t_min, t_max).
bool IntersectPrimitive(const Primitive& p, const Ray& ray, double t_min, double t_max, Hit& hit);

}  // namespace pictures
