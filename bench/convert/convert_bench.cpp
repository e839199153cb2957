// Prints the time and the peak memory of model2tsl's conversion of large models made here:
// a bumpy sphere of 100,000 triangles (--hull, and simplified), and 100 open tubes with caps
// of their own (simplified to 300 and to 100 polygons). Run: build/bench/convert/convert_bench
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tests/retrace-data/capped_tubes.h"
#include "tools/retrace-data/mesh_to_tsl.h"

namespace {

using rdata::SourceMesh;

SourceMesh BumpySphere(int around, int rings) {
  SourceMesh m;
  for (int i = 0; i <= rings; i++) {
    const double th = M_PI * i / rings;
    for (int j = 0; j < around; j++) {
      const double ph = 2 * M_PI * j / around;
      const double r = 3 * (1 + 0.05 * std::sin(7 * th) * std::cos(5 * ph));
      m.vertices.push_back({r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph)});
    }
  }
  int number = 0;
  for (int i = 0; i < rings; i++) {
    for (int j = 0; j < around; j++) {
      // The modulo closes the seam: with around = 250, j = 249 takes b from column 0 of the same
      // row. Both triangles wind counter-clockwise seen from outside.
      const int a = i * around + j, b = i * around + (j + 1) % around, c = a + around, d = b + around;
      m.faces.push_back({{a, b, c}, -1, std::nullopt, std::nullopt, ++number});
      m.faces.push_back({{b, d, c}, -1, std::nullopt, std::nullopt, ++number});
    }
  }
  return m;
}

// The tests' many-part model, as a mesh of the converter.
SourceMesh Tubes(int count) {
  const solids::Solid parts = solids::CappedTubes(count, 30, 15, 0.02);
  SourceMesh m;
  for (const auto& v : parts.vertices) m.vertices.push_back({v[0], v[1], v[2]});
  int number = 0;
  for (const auto& f : parts.faces) m.faces.push_back({f, -1, std::nullopt, std::nullopt, ++number});
  return m;
}

void Measure(const char* what, const SourceMesh& mesh, const rdata::MeshToTslOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const rdata::MeshToTslResult result = rdata::ConvertMeshToTsl(mesh, options);
  // Read before getrusage and printf, so the time covers the conversion alone.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  // ru_maxrss is a high-water mark in kilobytes on Linux. It never falls, so a case shows its own
  // peak only if it exceeds those before it.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%-44s %7zu polygons -> %3zu polygons, %3zu vertices  %7.3f s  peak %6.1f MB (whole run so far)\n", what,
              mesh.faces.size(), result.object.polygons.size(), result.object.vertices.size(), seconds, usage.ru_maxrss / 1024.0);
}

}  // namespace

int main() {
  // 201 rows of 250 vertices give 50,250 vertices and 2 * 250 * 200 = 100,000 triangles.
  const SourceMesh sphere = BumpySphere(250, 200);
  // One options object serves all five runs, so each setting lasts until changed; center and fit
  // apply throughout.
  rdata::MeshToTslOptions options;
  options.center = true;
  options.fit = 400;
  options.hull = true;
  Measure("bumpy sphere, --hull", sphere, options);
  options.hull = false;
  Measure("bumpy sphere, simplified", sphere, options);
  const SourceMesh tubes = Tubes(100);
  Measure("100 tubes with caps of their own, simplified", tubes, options);
  options.max_faces = 100;
  Measure("the same, --faces 100", tubes, options);
  // Clears the limit of 100 so that it does not carry over into the hull run.
  options.max_faces.reset();
  options.hull = true;
  Measure("the same, --hull", tubes, options);
  return 0;
}
