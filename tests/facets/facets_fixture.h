// A bound emulated PC set up as the polygon show sets it up, with the show's globals
// reset, plus small helpers: object files built from a list of vertices and faces, a
// working folder, and a recorder that sees every page flip.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "facets/depth_order.h"
#include "facets/object.h"
#include "facets/projection.h"
#include "facets/shading.h"
#include "facets/tables.h"
#include "pc/machine.h"
#include "pc/xlib.h"
#include "tests/support/support.h"

namespace facets {

// An object file in the show's format: little-endian 16-bit words.
struct ObjectFile {
  struct Face {
    std::vector<int> corners;
    int color;
  };
  std::vector<std::array<int, 3>> vertices;
  std::vector<Face> faces;

  std::vector<std::int16_t> Words() const {
    std::vector<std::int16_t> w;
    w.push_back(static_cast<std::int16_t>(vertices.size()));
    for (const auto& v : vertices)
      for (int c : v) w.push_back(static_cast<std::int16_t>(c));
    w.push_back(static_cast<std::int16_t>(faces.size()));
    for (const Face& f : faces) {
      w.push_back(static_cast<std::int16_t>(f.corners.size()));
      for (int c : f.corners) w.push_back(static_cast<std::int16_t>(c));
      w.push_back(static_cast<std::int16_t>(f.color));
    }
    return w;
  }
  std::string Bytes() const { return WordBytes(Words()); }

  static std::string WordBytes(const std::vector<std::int16_t>& words) {
    std::string bytes;
    for (std::int16_t v : words) {
      const auto u = static_cast<std::uint16_t>(v);
      bytes.push_back(static_cast<char>(u & 0xFF));
      bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
  }
};

// A closed box of six quads wound as the show's objects are (counter-clockwise on the
// screen when facing the viewer, normals pointing out): 8 vertices, ramps 1 to 6.
inline ObjectFile Cube(int half) {
  const int h = half;
  ObjectFile f;
  f.vertices = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  f.faces = {{{3, 2, 1, 0}, 1}, {{5, 6, 7, 4}, 2}, {{1, 5, 4, 0}, 3},
             {{2, 6, 5, 1}, 4}, {{3, 7, 6, 2}, 5}, {{0, 4, 7, 3}, 6}};
  return f;
}

// Winds every face of a convex object so that its normal, taken from its first three
// corners as the show takes it, points away from the object's centre: front-facing is
// then counter-clockwise on the screen.
inline void OrientOutward(ObjectFile& f) {
  double centre[3] = {0, 0, 0};
  for (const auto& v : f.vertices)
    for (int c = 0; c < 3; c++) centre[c] += v[c] / static_cast<double>(f.vertices.size());
  for (ObjectFile::Face& face : f.faces) {
    const auto& a = f.vertices[face.corners[0]];
    const auto& b = f.vertices[face.corners[1]];
    const auto& c = f.vertices[face.corners[2]];
    const double ab[3] = {double(a[0] - b[0]), double(a[1] - b[1]), double(a[2] - b[2])};
    const double ac[3] = {double(a[0] - c[0]), double(a[1] - c[1]), double(a[2] - c[2])};
    const double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
    double out = 0;
    for (int k = 0; k < 3; k++) out += n[k] * (a[k] - centre[k]);
    if (out < 0) std::reverse(face.corners.begin(), face.corners.end());
  }
}

// A prism along the depth axis: two n-cornered caps (n up to 20) and n side quads, in
// ramps from `first_color` (1 to 15) on.
inline ObjectFile Prism(int n, int radius, int half_depth, int first_color) {
  ObjectFile f;
  for (int side : {-half_depth, half_depth}) {
    for (int i = 0; i < n; i++) {
      const double t = 2 * 3.141592653589793 * i / n;
      f.vertices.push_back({static_cast<int>(std::lround(radius * std::cos(t))), side,
                            static_cast<int>(std::lround(radius * std::sin(t)))});
    }
  }
  std::vector<int> near_cap, far_cap;
  for (int i = 0; i < n; i++) {
    far_cap.push_back(i);
    near_cap.push_back(n + i);
    f.faces.push_back({{i, (i + 1) % n, n + (i + 1) % n, n + i}, 1 + (first_color + 1 + i) % 15});
  }
  f.faces.push_back({far_cap, first_color});
  f.faces.push_back({near_cap, 1 + first_color % 15});
  OrientOutward(f);
  return f;
}

// Makes a folder the current directory for the lifetime of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// Calls back once for every page flip, as the flip starts (the kit swaps its page
// offsets first and then waits, polling the status register): the show's globals then
// hold exactly the frame just drawn on the page now named by VisiblePageOffs.
class FlipRecorder : public pc::EventSource {
 public:
  explicit FlipRecorder(std::function<void()> on_flip) : on_flip_(std::move(on_flip)), last_(VisiblePageOffs) {}
  void Pump(pc::Machine&) override {
    if (VisiblePageOffs == last_) return;
    last_ = VisiblePageOffs;
    ++flips;
    on_flip_();
  }
  int flips = 0;

 private:
  std::function<void()> on_flip_;
  WORD last_;
};

// Everything the show keeps in globals, back to its start values.
inline void ResetShowState() {
  Object = ObjectTYPE{};
  eboxtop1 = eboxbottom1 = eboxleft1 = eboxright1 = 0;
  eboxtop2 = eboxbottom2 = eboxleft2 = eboxright2 = 0;
  eboxtop3 = eboxbottom3 = eboxleft3 = eboxright3 = 0;
  NumOfSortedPolygons = 0;
  for (std::int16_t& i : PolygonOrderList) i = 0;
  DotProduct = 0;
}

class FacetsTest : public ::testing::Test {
 protected:
  FacetsTest() : machine_(std::make_unique<pc::VirtualClock>()), scope_(machine_) {
    CreateLookupTables();
    SetupLightSource();
    x_set_mode(X_MODE_320x240, 320);
    x_set_doublebuffer(240);
    x_set_cliprect(0, 0, 79, 239);
    ResetShowState();
  }

  std::uint8_t& At(WORD page, int x, int y) { return machine_.vga().Pixel(page, 80, x, y); }

  // Loads an object from bytes through the real loader, in a scratch folder.
  void LoadBytes(const std::string& bytes, const std::string& name = "fixture.tsl") {
    test_support::TempDir dir;
    test_support::WriteFile(dir / name, bytes);
    WorkingDirectory cwd(dir.path());
    LoadObject(name.c_str());
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
};

}  // namespace facets
