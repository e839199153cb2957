#include "orrery.h"

#include <array>
#include <cmath>
#include <numbers>

#include "color.h"
#include "image_filters.h"
#include "noise.h"
#include "parallel.h"
#include "raytracer.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEpsilon = 1e-4;

enum Material {
  kBrass,
  kSteel,
  kWood,
  kTable,
  kSun,
  kMercury,
  kVenus,
  kEarth,
  kMoon,
  kMars,
  kJupiter,
  kSaturn,
  kRing,
  kMaterialCount
};

// The lit surface at one point: how it scatters light.
struct Surface {
  Vec3 albedo;        // diffuse colour, or the reflectance at normal incidence of a metal
  bool metal = false;
  double gloss = 0;   // share of mirror-like reflection of a non-metal
  double roughness = 0;  // spread of reflected rays
  double shininess = 40;  // Blinn exponent of the highlights
};

struct Planet {
  double orbit, angle_degrees, arm_height, planet_height, radius;
  Material material;
};

// Outer planets ride on the lower arms, as on the real instruments, so no arm crosses another.
constexpr std::array<Planet, 6> kPlanets{{
    {1.35, 150, 3.45, 3.95, 0.12, kMercury},
    {2.00, 22, 3.10, 3.80, 0.19, kVenus},
    {2.70, 238, 2.75, 3.70, 0.24, kEarth},
    {3.30, 112, 2.35, 3.45, 0.17, kMars},
    {4.00, 338, 1.95, 3.55, 0.42, kJupiter},
    {4.70, 196, 1.55, 3.85, 0.33, kSaturn},
}};

const Vec3 kSunCentre{0, 4.35, 0};
constexpr double kSunRadius = 0.5;
const Vec3 kSunLight{3.4, 2.4, 1.3};     // radiant intensity of the sun
const Vec3 kSunGlow{1.0, 0.55, 0.18};    // colour of its corona

// A large soft box high in front and to the left of the instrument.
const Vec3 kKeyCentre{-7, 11, 7};
constexpr double kKeySize = 6;
const Vec3 kKeyLight{0.42, 0.44, 0.48};  // irradiance it gives a surface facing it

const Vec3 kCameraPosition{0, 5.9, 12.6};
const Vec3 kCameraTarget{0, 2.15, 0};
constexpr double kVerticalFovDegrees = 29.5;

struct World {
  Scene scene;
  int sun = -1;
  int saturn = -1;
  Vec3 saturn_pole;
};

Vec3 OnCircle(double radius, double degrees, double height) {
  const double a = degrees * kPi / 180;
  return {radius * std::cos(a), height, radius * std::sin(a)};
}

// A spur gear lying flat: a disc with a hub, and teeth as boxes around its rim.
// The module (pitch diameter per tooth) is shared by all gears so that they mesh.
constexpr double kModule = 0.08;

void AddGear(Scene& scene, Vec3 centre, int teeth, double thickness, double phase_degrees) {
  const double pitch = kModule * teeth / 2;
  const double root = pitch - 1.25 * kModule;
  const double tip = pitch + kModule;
  scene.BeginGroup();
  scene.AddCylinder(centre, {0, 1, 0}, thickness, root + 0.005, kBrass);
  scene.AddCylinder(centre + Vec3{0, -0.02, 0}, {0, 1, 0}, thickness + 0.06, std::max(0.09, root * 0.28),
                    kBrass);
  const double inner = root - 0.03;
  for (int k = 0; k < teeth; ++k) {
    const double a = (phase_degrees + 360.0 * k / teeth) * kPi / 180;
    const Vec3 radial{std::cos(a), 0, std::sin(a)};
    const Vec3 middle = centre + Vec3{0, thickness / 2, 0} + radial * ((inner + tip) / 2);
    scene.AddBox(middle, {0, 1, 0}, radial, {(tip - inner) / 2, thickness / 2, kModule * 0.78}, kBrass);
  }
  scene.EndGroup();
}

// Two gears mesh when their centres are a sum of pitch radii apart and, along the line of
// centres, a tooth of one meets a gap of the other. For a driver with `driver_teeth` at phase
// `driver_phase` (degrees of its first tooth) and a follower placed in direction `direction`,
// the follower's phase. Both rims move the same arc per tooth (one module), hence the ratio.
double MeshPhase(double driver_phase, int driver_teeth, double direction, int follower_teeth) {
  return direction + 180 + 180.0 / follower_teeth -
         (driver_phase - direction) * driver_teeth / follower_teeth;
}

void AddGearTrain(Scene& scene, double deck) {
  const Vec3 axle{0, deck, 0};
  constexpr int kMain = 30, kSide = 14, kUpper = 17, kCompound = 27, kIdler = 12;
  const double side_angle = 52, idler_angle = 178;
  const Vec3 side = OnCircle(kModule * (kMain + kSide) / 2, side_angle, deck);
  const Vec3 idler = OnCircle(kModule * (kMain + kIdler) / 2, idler_angle, deck);
  const double low = 0.10, high = 0.36, thick = 0.13;
  const double main_phase = 3, upper_phase = 7;

  AddGear(scene, axle + Vec3{0, low, 0}, kMain, thick, main_phase);
  AddGear(scene, side + Vec3{0, low, 0}, kSide, thick, MeshPhase(main_phase, kMain, side_angle, kSide));
  AddGear(scene, idler + Vec3{0, low, 0}, kIdler, thick, MeshPhase(main_phase, kMain, idler_angle, kIdler));
  AddGear(scene, axle + Vec3{0, high, 0}, kUpper, thick, upper_phase);
  AddGear(scene, side + Vec3{0, high, 0}, kCompound, thick,
          MeshPhase(upper_phase, kUpper, side_angle, kCompound));
  // Steel arbors through the side gears, capped.
  for (const Vec3& at : {side, idler}) {
    const double top = at.x == idler.x ? low + thick + 0.08 : high + thick + 0.08;
    scene.AddCylinder(at, {0, 1, 0}, top, 0.045, kSteel);
    scene.AddSphere(at + Vec3{0, top, 0}, 0.065, kSteel);
  }
}

World BuildWorld() {
  World w;
  Scene& s = w.scene;
  // The table, as a huge flat cylinder, and the turned wooden plinth with its brass deck.
  s.AddCylinder({0, -1, 0}, {0, 1, 0}, 1, 60, kTable);
  s.AddCylinder({0, 0, 0}, {0, 1, 0}, 0.16, 3.25, kWood);
  s.AddCylinder({0, 0.16, 0}, {0, 1, 0}, 0.2, 3.0, kWood);
  s.AddCylinder({0, 0.36, 0}, {0, 1, 0}, 0.05, 3.05, kBrass);
  s.AddCylinder({0, 0.41, 0}, {0, 1, 0}, 0.08, 2.55, kWood);
  const double deck = 0.49;
  AddGearTrain(s, deck);

  // The central column from the deck to the sun, with a collar where each arm is carried.
  s.AddCylinder({0, deck, 0}, {0, 1, 0}, kSunCentre.y - deck, 0.085, kBrass);
  s.AddCylinder({0, deck + 0.85, 0}, {0, 1, 0}, 0.22, 0.2, kBrass);
  for (const Planet& p : kPlanets) {
    s.BeginGroup();
    s.AddCylinder({0, p.arm_height - 0.06, 0}, {0, 1, 0}, 0.12, 0.15, kBrass);
    const Vec3 elbow = OnCircle(p.orbit, p.angle_degrees, p.arm_height);
    s.AddCapsule({0, p.arm_height, 0}, elbow, 0.038, kBrass);
    s.AddSphere(elbow, 0.075, kBrass);
    const Vec3 centre = OnCircle(p.orbit, p.angle_degrees, p.planet_height);
    s.AddCapsule(elbow, centre - Vec3{0, p.radius * 0.9, 0}, 0.03, kBrass);
    s.AddCylinder(centre - Vec3{0, p.radius + 0.05, 0}, {0, 1, 0}, 0.08, 0.06, kBrass);
    const int planet = s.AddSphere(centre, p.radius, p.material);
    if (p.material == kEarth) {
      // The moon on its own little crank.
      const Vec3 moon = centre + Vec3{0.42, -0.05, 0.2};
      s.AddCapsule(centre - Vec3{0, p.radius + 0.02, 0}, moon - Vec3{0, 0.12, 0}, 0.018, kBrass);
      s.AddCapsule(moon - Vec3{0, 0.12, 0}, moon, 0.016, kBrass);
      s.AddSphere(moon, 0.075, kMoon);
    }
    if (p.material == kSaturn) {
      w.saturn = planet;
      const double tilt = 24 * kPi / 180;
      w.saturn_pole = Normalize(Vec3{std::sin(tilt) * 0.5, std::cos(tilt), std::sin(tilt) * 0.86});
      s.AddAnnulus(centre, w.saturn_pole, p.radius * 1.3, p.radius * 1.85, kRing);
      s.AddAnnulus(centre, w.saturn_pole, p.radius * 1.92, p.radius * 2.3, kRing);
    }
    s.EndGroup();
  }
  w.sun = s.AddSphere(kSunCentre, kSunRadius, kSun);
  // The sun is the light; it must not shadow what it lights.
  s.primitive(w.sun).casts_shadow = false;
  return w;
}

Surface SurfaceAt(const World& w, const Hit& hit) {
  const Primitive& p = w.scene.primitive(hit.primitive);
  Surface s;
  const Vec3 local = (hit.point - p.a) / std::max(p.radius, 1e-9);
  switch (static_cast<Material>(p.material)) {
    case kBrass: {
      // Polished, with faint tarnish so that broad faces are not uniform.
      const double tarnish = FractalNoise(hit.point * 2.5, 3);
      s.albedo = Lerp(Vec3{0.95, 0.70, 0.32}, Vec3{0.78, 0.52, 0.22}, tarnish * 0.5);
      s.metal = true;
      s.roughness = 0.025;
      s.shininess = 90;
      break;
    }
    case kSteel:
      s.albedo = {0.62, 0.62, 0.64};
      s.metal = true;
      s.roughness = 0.04;
      s.shininess = 120;
      break;
    case kWood: {
      // Turned mahogany: rings around the axis with a little noise.
      const double r = std::hypot(hit.point.x, hit.point.z);
      const double grain = 0.5 + 0.5 * std::sin(r * 40 + FractalNoise(hit.point * 3, 3) * 6);
      s.albedo = Lerp(Vec3{0.10, 0.030, 0.012}, Vec3{0.20, 0.065, 0.025}, grain);
      s.gloss = 0.10;
      s.roughness = 0.05;
      s.shininess = 60;
      break;
    }
    case kTable: {
      const double grain = FractalNoise(Vec3{hit.point.x * 0.6, 0, hit.point.z * 9}, 4);
      s.albedo = Lerp(Vec3{0.012, 0.010, 0.012}, Vec3{0.030, 0.022, 0.020}, grain);
      s.gloss = 0.12;
      s.roughness = 0.03;
      s.shininess = 30;
      break;
    }
    case kMercury:
      s.albedo = Vec3{0.45, 0.42, 0.40} * (0.7 + 0.5 * FractalNoise(local * 4, 4));
      break;
    case kVenus:
      s.albedo = Lerp(Vec3{0.85, 0.72, 0.45}, Vec3{0.95, 0.88, 0.70}, FractalNoise(local * 3, 4));
      break;
    case kEarth: {
      const double land = FractalNoise(local * 2.2 + Vec3{3, 1, 7}, 5);
      const double cloud = FractalNoise(local * 4 + Vec3{9, 2, 4}, 4);
      s.albedo = land > 0.53 ? Lerp(Vec3{0.12, 0.30, 0.08}, Vec3{0.45, 0.35, 0.18}, (land - 0.53) * 5)
                             : Vec3{0.03, 0.10, 0.38};
      if (std::abs(local.y) > 0.92) s.albedo = {0.85, 0.88, 0.92};
      s.albedo = Lerp(s.albedo, Vec3{0.9, 0.92, 0.95}, SmoothStep(0.58, 0.72, cloud) * 0.8);
      s.gloss = land > 0.53 ? 0 : 0.06;
      s.shininess = 60;
      break;
    }
    case kMoon:
      s.albedo = Vec3{0.5, 0.5, 0.5} * (0.75 + 0.4 * FractalNoise(local * 5, 3));
      break;
    case kMars:
      s.albedo = Lerp(Vec3{0.62, 0.20, 0.07}, Vec3{0.35, 0.12, 0.06}, FractalNoise(local * 3, 5));
      break;
    case kJupiter: {
      const double latitude = local.y + 0.08 * (FractalNoise(local * 5, 3) - 0.5);
      const double band = 0.5 + 0.5 * std::sin(latitude * 19);
      s.albedo = Lerp(Vec3{0.62, 0.38, 0.20}, Vec3{0.92, 0.82, 0.66}, band);
      const Vec3 spot = local - Normalize(Vec3{0.35, -0.38, 0.85});
      if (Dot(spot, spot) < 0.03) s.albedo = {0.70, 0.25, 0.12};
      break;
    }
    case kSaturn: {
      const double latitude = Dot(local, w.saturn_pole);
      s.albedo = Lerp(Vec3{0.78, 0.64, 0.40}, Vec3{0.92, 0.84, 0.62}, 0.5 + 0.5 * std::sin(latitude * 14));
      break;
    }
    case kRing: {
      const double r = Length(hit.point - p.a) / w.scene.primitive(w.saturn).radius;
      const double bands = 0.5 + 0.5 * std::sin(r * 55) * std::sin(r * 13);
      s.albedo = Lerp(Vec3{0.55, 0.46, 0.32}, Vec3{0.85, 0.76, 0.58}, bands);
      break;
    }
    case kSun:
    case kMaterialCount:
      s.albedo = {};
      break;
  }
  return s;
}

// What a ray sees when it leaves the scene: near black, with the soft box and a dim warm
// bounce from the room, which only polished metal shows.
Vec3 Environment(const Vec3& d) {
  Vec3 c = Vec3{0.004, 0.005, 0.008} * (0.5 + 0.5 * std::max(0.0, d.y));
  const Vec3 to_key = Normalize(kKeyCentre);
  const double k = Dot(d, to_key);
  c += Vec3{1.6, 1.65, 1.75} * SmoothStep(0.955, 0.975, k);
  c += Vec3{0.05, 0.05, 0.06} * std::pow(std::max(0.0, k), 6);
  // A broad dim panel overhead and behind gives flat brass a soft sheen.
  c += Vec3{0.20, 0.18, 0.17} * SmoothStep(0.80, 0.95, Dot(d, Normalize(Vec3{0.2, 1, -0.7})));
  const double rim = Dot(d, Normalize(Vec3{6, 3, -5}));
  c += Vec3{0.25, 0.32, 0.45} * SmoothStep(0.93, 0.97, rim);
  return c;
}

Vec3 SunEmission(const Hit& hit, const Vec3& view) {
  const double facing = std::max(0.0, Dot(hit.normal, -view));
  const double granules = FractalNoise(hit.point * 9, 4);
  const Vec3 core{5.5, 4.0, 1.9}, limb{2.6, 0.9, 0.18};
  return Lerp(limb, core, std::pow(facing, 0.6)) * (0.85 + 0.3 * granules);
}

// Corona along a ray that passes the sun: bright close in, with a wide faint skirt.
Vec3 SunHalo(const Ray& ray, double hit_t) {
  const Vec3 to_sun = kSunCentre - ray.origin;
  const double along = Dot(to_sun, ray.direction);
  if (along <= 0 || hit_t < along - kSunRadius) return {};
  const double miss = Length(to_sun - ray.direction * along) / kSunRadius;
  if (miss < 1) return {};
  const double over = miss - 1;
  return kSunGlow * (0.9 * std::exp(-over * 5.0) + 0.22 * std::exp(-over * 1.1));
}

Vec3 RandomInUnitSphere(Random& rng) {
  for (;;) {
    const Vec3 p{rng.Next() * 2 - 1, rng.Next() * 2 - 1, rng.Next() * 2 - 1};
    if (Dot(p, p) <= 1) return p;
  }
}

// Perturbs a direction by up to `spread` within the hemisphere of the normal.
Vec3 Jitter(const Vec3& d, const Vec3& normal, double spread, Random& rng) {
  Vec3 j = Normalize(d + RandomInUnitSphere(rng) * spread);
  if (Dot(j, normal) <= 0) j = d;
  return j;
}

Vec3 CosineDirection(const Vec3& n, Random& rng) {
  const Vec3 t = Normalize(std::abs(n.x) > 0.5 ? Cross(n, {0, 1, 0}) : Cross(n, {1, 0, 0}));
  const Vec3 b = Cross(n, t);
  const double r = std::sqrt(rng.Next()), phi = 2 * kPi * rng.Next();
  return Normalize(t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * std::sqrt(std::max(0.0, 1 - r * r)));
}

Vec3 Shade(const World& w, const Ray& ray, const Hit& hit, int depth, Random& rng);

// A rough reflection that happens to catch the sun would leave a lone bright speck; capping
// what one reflected ray may bring keeps the sampling noise below what the eye picks out.
constexpr double kBrightestReflection = 2.5;
Vec3 Clamp(const Vec3& c, double most) {
  const double peak = std::max({c.x, c.y, c.z});
  return peak > most ? c * (most / peak) : c;
}

Vec3 Trace(const World& w, const Ray& ray, int depth, Random& rng) {
  Hit hit;
  if (!w.scene.Intersect(ray, kEpsilon, 1e9, hit)) return Environment(ray.direction);
  return Shade(w, ray, hit, depth, rng);
}

Vec3 Shade(const World& w, const Ray& ray, const Hit& hit, int depth, Random& rng) {
  if (hit.primitive == w.sun) return SunEmission(hit, ray.direction);
  const Surface s = SurfaceAt(w, hit);
  const Vec3 n = hit.normal;
  const Vec3 view = -ray.direction;
  const Vec3 origin = hit.point + n * kEpsilon * 10;

  Vec3 diffuse_light, specular_light;
  auto add_light = [&](const Vec3& target, const Vec3& irradiance) {
    const Vec3 to = target - origin;
    const double distance = Length(to);
    const Vec3 l = to / distance;
    const double cos_l = Dot(n, l);
    if (cos_l <= 0 || w.scene.Occluded({origin, l}, kEpsilon, distance - kEpsilon)) return;
    diffuse_light += irradiance * cos_l;
    const Vec3 h = Normalize(l + view);
    specular_light += irradiance * (std::pow(std::max(0.0, Dot(n, h)), s.shininess) * (s.shininess + 8) / 25);
  };
  // The sun: a sphere light, sampled at one random point per ray for soft shadows.
  {
    const Vec3 target = kSunCentre + RandomInUnitSphere(rng) * (kSunRadius * 0.9);
    // Falls off with distance more gently than the square law, so the outer planets still show
    // their lit side.
    add_light(target, kSunLight / std::max(Length(target - origin), 0.5));
  }
  // The soft box: a square facing the instrument.
  {
    const Vec3 facing = Normalize(-kKeyCentre);
    const Vec3 side = Normalize(Cross(facing, {0, 1, 0}));
    const Vec3 up = Cross(side, facing);
    // Two draws in two statements: the order of the operands of + is the compiler's choice.
    const double along_up = rng.Next() - 0.5;
    const double along_side = rng.Next() - 0.5;
    const Vec3 target = kKeyCentre + side * (along_side * kKeySize) + up * (along_up * kKeySize);
    add_light(target, kKeyLight);
  }

  // Light from the room in general, shaded by whatever is close by.
  double open_sky = 1;
  if (depth == 0) {
    const Vec3 d = CosineDirection(n, rng);
    if (w.scene.Occluded({origin, d}, kEpsilon, 1.2)) open_sky = 0.25;
  }
  const Vec3 ambient = Vec3{0.035, 0.035, 0.045} * open_sky;

  const double cos_v = std::max(0.0, Dot(n, view));
  const double fresnel = std::pow(1 - cos_v, 5);
  Vec3 colour;
  if (s.metal) {
    // Metal: all colour is reflection, tinted by the metal and whitening at grazing angles.
    const Vec3 f = s.albedo + (Vec3{1, 1, 1} - s.albedo) * fresnel;
    Vec3 reflected;
    if (depth < 2) {
      const Vec3 r = Jitter(Reflect(ray.direction, n), n, s.roughness, rng);
      reflected = Clamp(Trace(w, {origin, r}, depth + 1, rng), kBrightestReflection);
    } else {
      reflected = Environment(Reflect(ray.direction, n));
    }
    colour = f * (reflected + specular_light) + s.albedo * (diffuse_light * 0.18 + ambient);
  } else {
    colour = s.albedo * (diffuse_light + ambient) + specular_light * (0.04 + s.gloss);
    const double share = s.gloss + (s.gloss > 0 ? 0.5 * fresnel : 0);
    if (share > 0 && depth < 1) {
      const Vec3 r = Jitter(Reflect(ray.direction, n), n, s.roughness, rng);
      colour = colour * (1 - share) + Clamp(Trace(w, {origin, r}, depth + 1, rng), kBrightestReflection) * share;
    }
  }
  return colour;
}

struct Camera {
  Vec3 position, forward, right, up;
  double half_height = 0, aspect = 1;

  Ray RayThrough(double u, double v) const {  // u, v in [0, 1], v = 0 at the top
    const Vec3 d = forward + right * ((2 * u - 1) * half_height * aspect) + up * ((1 - 2 * v) * half_height);
    return {position, Normalize(d)};
  }
};

Camera MakeCamera(int width, int height) {
  Camera c;
  c.position = kCameraPosition;
  c.forward = Normalize(kCameraTarget - kCameraPosition);
  c.right = Normalize(Cross(c.forward, {0, 1, 0}));
  c.up = Cross(c.right, c.forward);
  c.half_height = std::tan(kVerticalFovDegrees * kPi / 360);
  c.aspect = static_cast<double>(width) / height;
  return c;
}

}  // namespace

RgbImage RenderOrrery(int width, int height, int samples_per_axis) {
  const World world = BuildWorld();
  const Camera camera = MakeCamera(width, height);
  RgbImage hdr(width, height);
  ForEachRow(height, [&](int y) {
    for (int x = 0; x < width; ++x) {
      Random rng(static_cast<std::uint32_t>(y * width + x));
      Vec3 sum;
      for (int sy = 0; sy < samples_per_axis; ++sy) {
        for (int sx = 0; sx < samples_per_axis; ++sx) {
          const double u = (x + (sx + rng.Next()) / samples_per_axis) / width;
          const double v = (y + (sy + rng.Next()) / samples_per_axis) / height;
          const Ray ray = camera.RayThrough(u, v);
          Hit hit;
          Vec3 c;
          double t = 1e9;
          if (world.scene.Intersect(ray, kEpsilon, 1e9, hit)) {
            c = Shade(world, ray, hit, 0, rng);
            t = hit.t;
            // The far table sinks into the dark.
            c *= std::exp(-std::max(0.0, t - 14) * 0.12);
          } else {
            c = Environment(ray.direction);
          }
          sum += c + SunHalo(ray, t);
        }
      }
      hdr.at(x, y) = sum / (samples_per_axis * samples_per_axis);
    }
  });
  AddBloom(hdr, 1.2, 6, 0.35);

  RgbImage out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A gentle vignette draws the eye to the instrument.
      const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.45;
      const double vignette = 1 - 0.55 * SmoothStep(0.15, 0.75, std::sqrt(dx * dx + dy * dy) * 1.4);
      out.at(x, y) = ToneMap(hdr.at(x, y) * (1.1 * vignette));
    }
  }
  return out;
}

}  // namespace pictures
