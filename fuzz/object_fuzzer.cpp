// Feeds every input to facets::LoadObject as an object file, then checks that the loader
// took exactly a valid file and rejected everything else, leaving the previous object
// untouched, and that frames of whatever it took can be computed and drawn.
#include <cstring>

#include "facets/depth_order.h"
#include "facets/frame.h"
#include "facets/object.h"
#include "facets/projection.h"
#include "facets/shading.h"
#include "facets/tables.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/loader_run.h"

namespace {

using facets::Object;
using facets::ObjectTYPE;

// The object loaded before the input: a valid pyramid, with every byte beyond its counts
// (and every per-frame field) set to noise, so that a stray write shows.
ObjectTYPE Previous;
// Filled anew by each ExpectedObject() call and meaningful only when that returned true: a refused
// file leaves it partly overwritten.
ObjectTYPE Expected;

void MakePrevious() {
  auto* bytes = reinterpret_cast<unsigned char*>(&Previous);
  // The seed is fixed, so every run builds the same noise and a saved input behaves the same when
  // replayed.
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < sizeof Previous; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    bytes[i] = static_cast<unsigned char>(seed >> 24);
  }
  // Plain values replace the noise in the placement. The loader has to leave them as they are,
  // since the comparison after loading covers the whole struct.
  Previous.Ox = 7 << 16;
  Previous.Oy = -3 << 16;
  Previous.Oz = -900 << 16;
  Previous.Ax = 10;
  Previous.Ay = 200;
  Previous.Az = 719;
  const int corners[][3] = {{0, 0, 0}, {60, 0, 0}, {0, 60, 0}, {0, 0, 60}, {30, 30, 30}};
  Previous.NumOfVertices = 5;
  for (int i = 0; i < 5; ++i) {
    Previous.Vertex[i].Vox = IntToFixed(corners[i][0]);
    Previous.Vertex[i].Voy = IntToFixed(corners[i][1]);
    Previous.Vertex[i].Voz = IntToFixed(corners[i][2]);
  }
  // A last entry of -1 marks a triangle: {0, 2, 1, -1} gets 3 corners and its fourth slot keeps
  // the noise, while {1, 2, 4, 3} gets 4.
  const int faces[][4] = {{0, 2, 1, -1}, {0, 1, 3, -1}, {0, 3, 2, -1}, {1, 2, 4, 3}};
  Previous.NumOfPolygons = 4;
  for (int i = 0; i < 4; ++i) {
    facets::PolygonTYPE& p = Previous.Polygon[i];
    p.NumOfVertices = faces[i][3] < 0 ? 3 : 4;
    for (int j = 0; j < p.NumOfVertices; ++j) p.Vertex[j] = static_cast<std::int16_t>(faces[i][j]);
    p.color = static_cast<std::int16_t>(i);
  }
}

// The object a valid file describes, built straight from the file format: Expected is
// Previous with exactly the loaded fields replaced. False when the file breaks a limit.
FUZZ_NO_COVERAGE bool ExpectedObject(const std::uint8_t* data, std::size_t size) {
  // Copied as raw bytes, padding included, because the result is later compared with memcmp.
  std::memcpy(&Expected, &Previous, sizeof Expected);
  fuzz::WordReader in(data, size);
  std::int16_t v;
  // Counts are signed words: bytes 05 00 give 5, while FF FF give -1 and are refused. Zero is
  // allowed, but then no corner index can pass the test below.
  if (!in.Next(v) || v < 0 || v > facets::kMaxVertices) return false;
  Expected.NumOfVertices = v;
  for (int i = 0; i < v; ++i) {
    std::int16_t x, y, z;
    if (!in.Next(x) || !in.Next(y) || !in.Next(z)) return false;
    Expected.Vertex[i].Vox = IntToFixed(x);
    Expected.Vertex[i].Voy = IntToFixed(y);
    Expected.Vertex[i].Voz = IntToFixed(z);
  }
  std::int16_t p;
  if (!in.Next(p) || p < 0 || p > facets::kMaxPolygons) return false;
  Expected.NumOfPolygons = p;
  for (int i = 0; i < p; ++i) {
    facets::PolygonTYPE& poly = Expected.Polygon[i];
    std::int16_t n;
    if (!in.Next(n) || n < facets::kMinCorners || n > facets::kMaxCorners) return false;
    poly.NumOfVertices = n;
    for (int j = 0; j < n; ++j) {
      std::int16_t corner;
      if (!in.Next(corner) || corner < 0 || corner >= v) return false;
      poly.Vertex[j] = corner;
    }
    // Any 16-bit colour is accepted here, which is why DrawFrame() has to skip colours without a
    // ramp.
    if (!in.Next(poly.color)) return false;
  }
  // Bytes left over after the last polygon do not make a file invalid.
  return true;
}

FUZZ_NO_COVERAGE void CheckObjectInvariants() {
  fuzz::Check(Object.NumOfVertices >= 0 && Object.NumOfVertices <= facets::kMaxVertices,
              "vertex count out of range");
  fuzz::Check(Object.NumOfPolygons >= 0 && Object.NumOfPolygons <= facets::kMaxPolygons,
              "polygon count out of range");
  for (int i = 0; i < Object.NumOfPolygons; ++i) {
    const facets::PolygonTYPE& p = Object.Polygon[i];
    fuzz::Check(p.NumOfVertices >= facets::kMinCorners && p.NumOfVertices <= facets::kMaxCorners,
                "corner count out of range");
    for (int j = 0; j < p.NumOfVertices; ++j)
      fuzz::Check(p.Vertex[j] >= 0 && p.Vertex[j] < Object.NumOfVertices, "corner index out of range");
  }
}

// One frame at a placement the sequences use, with the checks of what it leaves behind.
void DrawFrame(Fixedpoint ox, Fixedpoint oy, Fixedpoint oz, std::int16_t ax, std::int16_t ay,
               std::int16_t az) {
  Object.Ox = ox;
  Object.Oy = oy;
  Object.Oz = oz;
  Object.Ax = ax;
  Object.Ay = ay;
  Object.Az = az;
  // The order matters: the list must be made before it is sorted, and the checks below read what
  // the whole sequence left behind.
  facets::RotateObject();
  facets::RotateNormals();
  facets::CalculateColor();
  facets::MakePolygonList();
  facets::SortPolygons();
  facets::DrawPolygons();

  fuzz::Check(facets::eboxleft1 >= 0 && facets::eboxtop1 >= 0 && facets::eboxright1 <= 319 &&
                  facets::eboxbottom1 <= 239,
              "erase box not clamped to the screen");
  const int listed = facets::NumOfSortedPolygons;
  fuzz::Check(listed >= 0 && listed <= Object.NumOfPolygons, "drawing list longer than the object");
  // The list may leave polygons out but not repeat one. The range test on k comes first in the
  // condition, so seen[k] is never read out of bounds.
  bool seen[facets::kMaxPolygons] = {};
  for (int i = 0; i < listed; ++i) {
    const int k = facets::PolygonOrderList[i];
    fuzz::Check(k >= 0 && k < Object.NumOfPolygons && !seen[k], "drawing list is not a set of polygons");
    seen[k] = true;
    if (i > 0) {
      // Comparing neighbours is enough to prove the whole order; equal depths may stand either way
      // round.
      fuzz::Check(Object.Polygon[facets::PolygonOrderList[i - 1]].zcenter <= Object.Polygon[k].zcenter,
                  "drawing list not ordered far to near");
    }
  }
  for (int i = 0; i < Object.NumOfPolygons; ++i) {
    const facets::PolygonTYPE& p = Object.Polygon[i];
    if (p.color < 0 || p.color > 15) continue;  // the ramps of the palette are 0 to 15
    // Each ramp has 16 shades: colour 3 must give a shade from 48 to 63.
    fuzz::Check(p.shadedcolor >= p.color * 16 && p.shadedcolor < p.color * 16 + 16,
                "shade outside the polygon's colour ramp");
  }
}

// Both are set in LLVMFuzzerInitialize, which libFuzzer calls once before the first input.
fuzz::MemoryFile* Input;
fuzz::StdoutCapture* Output;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LoaderRun& run = fuzz::StartLoaderRun();
  facets::CreateLookupTables();
  facets::SetupLightSource();
  // Horizontal clip limits count Mode X byte columns of four pixels, so 0 to 79 spans all 320
  // pixels.
  x_set_cliprect(0, 0, 79, 239);
  MakePrevious();
  Input = &run.input;
  Output = &run.output;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every input starts from the same object, whatever the previous one loaded or drew.
  std::memcpy(&Object, &Previous, sizeof Object);
  Input->Write(data, size);
  facets::LoadObject(Input->path());
  // Taken right after the load, so that it holds the loader's messages. Anything printed while
  // drawing would turn up in the next input's text.
  const std::string out = Output->Take();

  if (ExpectedObject(data, size)) {
    fuzz::Check(out.empty(), "a valid object file was reported");
    fuzz::Check(std::memcmp(&Object, &Expected, sizeof Object) == 0,
                "a valid object file was not loaded exactly");
  } else {
    fuzz::CheckRejectionMessage(out, Input->path());
    fuzz::Check(std::memcmp(&Object, &Previous, sizeof Object) == 0,
                "a rejected object file changed the previous object");
  }
  CheckObjectInvariants();

  // Comes after the comparisons, because DrawFrame() overwrites the placement in Object. After a
  // rejection the frames below draw the pyramid.
  facets::CalculateNormals();
  DrawFrame(0, 0, IntToFixed(-1024), 0, 0, 0);
  DrawFrame(IntToFixed(-200), IntToFixed(150), IntToFixed(-476), 359, 719, 123);
  DrawFrame(IntToFixed(1000), 0, IntToFixed(-4096), 91, 450, 600);
  return 0;
}
