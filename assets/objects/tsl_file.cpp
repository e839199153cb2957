#include "assets/objects/tsl_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace objects {

namespace {

void PutWord(std::vector<std::uint8_t>& out, int value) {
  if (value < -32768 || value > 32767) throw std::out_of_range("value does not fit a 16-bit word");
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

class WordReader {
 public:
  explicit WordReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  int Next(const char* what) {
    if (pos_ + 2 > bytes_.size()) throw std::runtime_error(std::string("file ends before ") + what);
    const auto bits = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return static_cast<std::int16_t>(bits);
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t pos_ = 0;
};

void Require(bool ok, const std::string& message) {
  if (!ok) throw std::runtime_error(message);
}

}  // namespace

std::vector<std::uint8_t> EncodeTsl(const Mesh& mesh) {
  Require(mesh.Vertices().size() <= kMaxVertices, "more than 300 vertices");
  Require(mesh.Faces().size() <= kMaxPolygons, "more than 300 polygons");
  std::vector<std::uint8_t> out;
  PutWord(out, static_cast<int>(mesh.Vertices().size()));
  for (const auto& v : mesh.Vertices()) {
    for (std::int16_t c : v) PutWord(out, c);
  }
  PutWord(out, static_cast<int>(mesh.Faces().size()));
  for (const Face& f : mesh.Faces()) {
    PutWord(out, static_cast<int>(f.corners.size()));
    for (int c : f.corners) PutWord(out, c);
    PutWord(out, f.ramp);
  }
  return out;
}

void WriteTsl(const Mesh& mesh, const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = EncodeTsl(mesh);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

TslObject DecodeTsl(const std::vector<std::uint8_t>& bytes) {
  WordReader in(bytes);
  TslObject object;
  const int vertex_count = in.Next("the vertex count");
  Require(vertex_count >= 0 && vertex_count <= kMaxVertices, "vertex count " + std::to_string(vertex_count) + " outside 0 to 300");
  for (int i = 0; i < vertex_count; i++) {
    std::array<std::int16_t, 3> v{};
    for (auto& c : v) c = static_cast<std::int16_t>(in.Next("the last vertex"));
    object.vertices.push_back(v);
  }
  const int polygon_count = in.Next("the polygon count");
  Require(polygon_count >= 0 && polygon_count <= kMaxPolygons, "polygon count " + std::to_string(polygon_count) + " outside 0 to 300");
  for (int i = 0; i < polygon_count; i++) {
    const std::string which = "polygon " + std::to_string(i);
    TslPolygon p;
    const int n = in.Next("the last polygon");
    Require(n >= kMinCorners && n <= kMaxCorners, which + " has " + std::to_string(n) + " corners");
    for (int k = 0; k < n; k++) {
      const int corner = in.Next("the last polygon");
      Require(corner >= 0 && corner < vertex_count, which + " names vertex " + std::to_string(corner));
      p.corners.push_back(corner);
    }
    p.ramp = in.Next("the last polygon");
    Require(p.ramp >= kFirstRamp && p.ramp <= kLastRamp, which + " has ramp " + std::to_string(p.ramp));
    object.polygons.push_back(std::move(p));
  }
  return object;
}

TslObject ReadTsl(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return DecodeTsl(bytes);
}

}  // namespace objects
