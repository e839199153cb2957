/*
 * Finds where rays meet spheres, cylinders, capsules, annuli and boxes, and keeps the scene as one
 * flat primitive list cut into groups, each with a bounding sphere. A ray is tested against a
 * group's sphere first, and only on overlap against its members. The shape tests share one running
 * nearest distance, which each accepted hit shortens. Ray directions must have unit length, since
 * the sphere test relies on it. A group has usable bounds only once EndGroup has run, so tracing
 * comes after building.
 */
#include "raytracer.h"

#include <cmath>
#include <limits>

namespace pictures {
namespace {

// Entry distance of the ray into a sphere, or the exit if it starts inside; false if missed.
bool SphereSpan(const Vec3& centre, double radius, const Ray& ray, double& t0, double& t1) {
  // Solves t^2 + 2bt + c = 0; the t^2 factor is 1 only because the direction is a unit vector. A
  // ray starting 5 in front of the centre of a unit sphere has b = -5, c = 24 and disc = 1, giving
  // 4 and 6. Both values are negative when the sphere lies behind the origin, so callers must
  // check the range.
  const Vec3 oc = ray.origin - centre;
  const double b = Dot(oc, ray.direction);
  const double c = Dot(oc, oc) - radius * radius;
  const double disc = b * b - c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  t0 = -b - root;
  t1 = -b + root;
  return true;
}

// Both bounds are exclusive, and best changes only on success, so successive calls leave the
// nearest distance in it.
bool Accept(double t, double t_min, double& best) {
  if (t > t_min && t < best) {
    best = t;
    return true;
  }
  return false;
}

// Side of a cylinder of the given radius around the segment base + axis * [0, height].
bool CylinderSide(const Vec3& base, const Vec3& axis, double height, double radius, const Ray& ray,
                  double t_min, double& best, Vec3& normal) {
  const Vec3 ro = ray.origin - base;
  // Removing the parts along the axis, which must be a unit vector, reduces the problem to a
  // circle in the plane across it. d_perp is not normalised, so t still measures distance along
  // the original ray.
  const Vec3 d_perp = ray.direction - axis * Dot(ray.direction, axis);
  const Vec3 o_perp = ro - axis * Dot(ro, axis);
  const double a = Dot(d_perp, d_perp);
  // A ray parallel to the axis never crosses the side, and dividing by a would blow up; the caps
  // or end spheres catch it.
  if (a < 1e-12) return false;
  const double b = Dot(o_perp, d_perp);
  const double c = Dot(o_perp, o_perp) - radius * radius;
  const double disc = b * b - a * c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  bool found = false;
  for (double t : {(-b - root) / a, (-b + root) / a}) {
    const double h = Dot(ro + ray.direction * t, axis);
    // The quadratic describes an endless cylinder. A near crossing beyond the ends is skipped, yet
    // the far one may still hit the inner wall.
    if (h < 0 || h > height) continue;
    if (Accept(t, t_min, best)) {
      normal = (o_perp + d_perp * t) / radius;
      found = true;
      break;
    }
  }
  return found;
}

bool SphereSurface(const Vec3& centre, double radius, const Ray& ray, double t_min, double& best,
                   Vec3& normal) {
  double t0, t1;
  if (!SphereSpan(centre, radius, ray, t0, t1)) return false;
  for (double t : {t0, t1}) {
    if (Accept(t, t_min, best)) {
      normal = (ray.origin + ray.direction * t - centre) / radius;
      return true;
    }
  }
  return false;
}

// A disc of the given radius (and hole) in the plane through centre with the given normal.
bool DiscSurface(const Vec3& centre, const Vec3& n, double inner, double outer, const Ray& ray,
                 double t_min, double& best, Vec3& normal) {
  const double denom = Dot(ray.direction, n);
  if (std::abs(denom) < 1e-12) return false;
  const double t = Dot(centre - ray.origin, n) / denom;
  if (t <= t_min || t >= best) return false;
  const Vec3 offset = ray.origin + ray.direction * t - centre;
  const double r2 = Dot(offset, offset);
  if (r2 > outer * outer || r2 < inner * inner) return false;
  best = t;
  normal = n;
  return true;
}

// Treats the box as three pairs of parallel planes. The ray is inside while it is between all
// three pairs, from the latest entry to the earliest exit.
bool BoxSurface(const Primitive& p, const Ray& ray, double t_min, double& best, Vec3& normal) {
  // The order ties half.x to u, half.y to axis and half.z to v.
  const Vec3 axes[3] = {p.u, p.axis, p.v};
  const double half[3] = {p.half.x, p.half.y, p.half.z};
  const Vec3 ro = ray.origin - p.a;
  double enter = -std::numeric_limits<double>::max(), leave = std::numeric_limits<double>::max();
  int enter_axis = 0, leave_axis = 0;
  double enter_sign = 1, leave_sign = 1;
  for (int i = 0; i < 3; ++i) {
    const double o = Dot(ro, axes[i]);
    const double d = Dot(ray.direction, axes[i]);
    // A ray parallel to this pair never crosses it, so it misses if it starts outside and is
    // otherwise unconstrained.
    if (std::abs(d) < 1e-12) {
      if (std::abs(o) > half[i]) return false;
      continue;
    }
    double t0 = (-half[i] - o) / d, t1 = (half[i] - o) / d;
    double s0 = -1, s1 = 1;
    // A ray running against the axis meets the positive face first. With half 1, o = 3 and d = -1
    // the distances come out as 4 and 2; swapping makes 2 the entry, with sign +1.
    if (t0 > t1) {
      std::swap(t0, t1);
      std::swap(s0, s1);
    }
    if (t0 > enter) { enter = t0; enter_axis = i; enter_sign = s0; }
    if (t1 < leave) { leave = t1; leave_axis = i; leave_sign = s1; }
    if (enter > leave) return false;
  }
  if (Accept(enter, t_min, best)) {
    normal = axes[enter_axis] * enter_sign;
    return true;
  }
  // Reached with a usable distance only when the entry is not beyond t_min, as for a ray starting
  // inside the box.
  if (Accept(leave, t_min, best)) {
    normal = axes[leave_axis] * leave_sign;
    return true;
  }
  return false;
}

}  // namespace

void BoundingSphere(const Primitive& p, Vec3& centre, double& radius) {
  switch (p.shape) {
    case Shape::kSphere:
    case Shape::kAnnulus:
      centre = p.a;
      radius = p.radius;
      return;
    case Shape::kCylinder:
      centre = p.a + p.axis * (p.height / 2);
      // Reaches the rims of the caps: height 4 and radius 1 give sqrt(1 + 4), about 2.24.
      radius = std::sqrt(p.radius * p.radius + p.height * p.height / 4);
      return;
    case Shape::kCapsule:
      centre = (p.a + p.b) / 2;
      radius = Length(p.b - p.a) / 2 + p.radius;
      return;
    case Shape::kBox:
      centre = p.a;
      radius = Length(p.half);
      return;
  }
}

// Leaves hit untouched on a miss and never sets hit.primitive, which Scene::Intersect fills in.
bool IntersectPrimitive(const Primitive& p, const Ray& ray, double t_min, double t_max, Hit& hit) {
  double best = t_max;
  Vec3 normal;
  bool found = false;
  switch (p.shape) {
    case Shape::kSphere:
      found = SphereSurface(p.a, p.radius, ray, t_min, best, normal);
      break;
    case Shape::kCylinder:
      // The |= operator evaluates every part, where || would stop at the first hit and could miss
      // a nearer cap. Since best shrinks along the way, normal belongs to the nearest part.
      found |= CylinderSide(p.a, p.axis, p.height, p.radius, ray, t_min, best, normal);
      found |= DiscSurface(p.a, p.axis, 0, p.radius, ray, t_min, best, normal);
      found |= DiscSurface(p.a + p.axis * p.height, p.axis, 0, p.radius, ray, t_min, best, normal);
      break;
    case Shape::kCapsule: {
      const Vec3 span = p.b - p.a;
      const double length = Length(span);
      found |= CylinderSide(p.a, span / length, length, p.radius, ray, t_min, best, normal);
      // Whole spheres suffice: their inner halves lie within the cylinder, so a ray from outside
      // meets the outer surface first.
      found |= SphereSurface(p.a, p.radius, ray, t_min, best, normal);
      found |= SphereSurface(p.b, p.radius, ray, t_min, best, normal);
      break;
    }
    case Shape::kAnnulus:
      found = DiscSurface(p.a, p.axis, p.inner_radius, p.radius, ray, t_min, best, normal);
      break;
    case Shape::kBox:
      found = BoxSurface(p, ray, t_min, best, normal);
      break;
  }
  if (!found) return false;
  hit.t = best;
  hit.point = ray.origin + ray.direction * best;
  // The normal is turned to face the ray's origin, so hits from inside a solid or on either side
  // of a disc look alike to the caller.
  hit.normal = Dot(normal, ray.direction) > 0 ? -normal : normal;
  return true;
}

// Returns the index that Intersect later reports in hit.primitive. Outside an open group the
// primitive gets a group of its own, bounded at once; inside one, EndGroup computes the bounds.
int Scene::Add(const Primitive& p) {
  const int index = static_cast<int>(primitives_.size());
  primitives_.push_back(p);
  if (open_group_ >= 0) {
    ++groups_[open_group_].count;
  } else {
    Group g;
    BoundingSphere(p, g.centre, g.radius);
    g.first = index;
    g.count = 1;
    groups_.push_back(g);
  }
  return index;
}

int Scene::AddSphere(Vec3 centre, double radius, int material) {
  Primitive p;
  p.shape = Shape::kSphere;
  p.a = centre;
  p.radius = radius;
  p.material = material;
  return Add(p);
}

int Scene::AddCylinder(Vec3 bottom, Vec3 axis, double height, double radius, int material) {
  Primitive p;
  p.shape = Shape::kCylinder;
  p.a = bottom;
  p.axis = Normalize(axis);
  p.height = height;
  p.radius = radius;
  p.material = material;
  return Add(p);
}

int Scene::AddCapsule(Vec3 a, Vec3 b, double radius, int material) {
  Primitive p;
  p.shape = Shape::kCapsule;
  p.a = a;
  p.b = b;
  p.radius = radius;
  p.material = material;
  return Add(p);
}

int Scene::AddAnnulus(Vec3 centre, Vec3 normal, double inner, double outer, int material) {
  Primitive p;
  p.shape = Shape::kAnnulus;
  p.a = centre;
  p.axis = Normalize(normal);
  p.inner_radius = inner;
  p.radius = outer;
  p.material = material;
  return Add(p);
}

int Scene::AddBox(Vec3 centre, Vec3 axis, Vec3 u, Vec3 half, int material) {
  Primitive p;
  p.shape = Shape::kBox;
  p.a = centre;
  p.axis = Normalize(axis);
  // u need not be perpendicular to axis, only not parallel to it: axis (0,1,0) with u (1,1,0)
  // gives (1,0,0).
  p.u = Normalize(u - p.axis * Dot(u, p.axis));
  p.v = Cross(p.axis, p.u);
  p.half = half;
  p.material = material;
  return Add(p);
}

// Members are a contiguous run starting at the next primitive index. Groups do not nest, as only
// one index is held open.
void Scene::BeginGroup() {
  Group g;
  g.first = static_cast<int>(primitives_.size());
  groups_.push_back(g);
  open_group_ = static_cast<int>(groups_.size()) - 1;
}

// Must follow a BeginGroup, because open_group_ is used as an index unchecked.
void Scene::EndGroup() {
  Group& g = groups_[open_group_];
  open_group_ = -1;
  if (g.count == 0) return;
  // Centre on the mean of the members' spheres, then grow to hold them all.
  Vec3 mean;
  for (int i = g.first; i < g.first + g.count; ++i) {
    Vec3 c;
    double r;
    BoundingSphere(primitives_[i], c, r);
    mean += c;
  }
  g.centre = mean / g.count;
  g.radius = 0;
  for (int i = g.first; i < g.first + g.count; ++i) {
    Vec3 c;
    double r;
    BoundingSphere(primitives_[i], c, r);
    // Unit spheres at x = 0 and x = 4 give centre 2 and radius 2 + 1 = 3.
    g.radius = std::max(g.radius, Length(c - g.centre) + r);
  }
}

bool Scene::Intersect(const Ray& ray, double t_min, double t_max, Hit& hit) const {
  bool found = false;
  for (const Group& g : groups_) {
    double t0, t1;
    // Skips groups wholly behind t_min or starting beyond the nearest hit so far. A ray starting
    // inside the bounding sphere has a negative t0 and is still tested.
    if (!SphereSpan(g.centre, g.radius, ray, t0, t1) || t1 <= t_min || t0 >= t_max) continue;
    for (int i = g.first; i < g.first + g.count; ++i) {
      if (IntersectPrimitive(primitives_[i], ray, t_min, t_max, hit)) {
        hit.primitive = i;
        // Shortening the range makes later hits count only if nearer, and lets whole groups be
        // skipped.
        t_max = hit.t;
        found = true;
      }
    }
  }
  return found;
}

// Any hit in the range settles the answer, so it stops at the first one found, not the nearest.
// Primitives without casts_shadow are passed over here but remain visible to Intersect.
bool Scene::Occluded(const Ray& ray, double t_min, double t_max) const {
  Hit hit;
  for (const Group& g : groups_) {
    double t0, t1;
    if (!SphereSpan(g.centre, g.radius, ray, t0, t1) || t1 <= t_min || t0 >= t_max) continue;
    for (int i = g.first; i < g.first + g.count; ++i) {
      if (primitives_[i].casts_shadow && IntersectPrimitive(primitives_[i], ray, t_min, t_max, hit)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace pictures
