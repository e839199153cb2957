// Stanford PLY models and point clouds (ASCII, and binary of either byte order): the
// vertex element's positions and colours, the face element's polygons (and their colours,
// which come before the vertices' where both are given) and the tristrips
// element's triangle strips (-1 starting a new strip), every other element read past.
// Every count is checked against the bytes left before anything is kept.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

#include "tools/retrace-data/decimal.h"
#include "tools/retrace-data/model_assembly.h"
#include "tools/retrace-data/model_readers.h"

namespace rdata {

namespace {

// The scalar types a PLY header can declare. SizeOf, FullScale and Body::Read each treat them
// separately, so a type added here needs its place in all three.
enum class Type { kInt8, kUint8, kInt16, kUint16, kInt32, kUint32, kFloat32, kFloat64 };

// PLY has two sets of names, the C-like ones and those with the size in them; both lead to the
// same type. The match is exact in case, and an unknown name gives nullopt so that ReadHeader can
// report it with its line.
std::optional<Type> TypeNamed(std::string_view name) {
  if (name == "char" || name == "int8") return Type::kInt8;
  if (name == "uchar" || name == "uint8") return Type::kUint8;
  if (name == "short" || name == "int16") return Type::kInt16;
  if (name == "ushort" || name == "uint16") return Type::kUint16;
  if (name == "int" || name == "int32") return Type::kInt32;
  if (name == "uint" || name == "uint32") return Type::kUint32;
  if (name == "float" || name == "float32") return Type::kFloat32;
  if (name == "double" || name == "float64") return Type::kFloat64;
  return std::nullopt;
}

std::size_t SizeOf(Type t) {
  switch (t) {
    case Type::kInt8: case Type::kUint8: return 1;
    case Type::kInt16: case Type::kUint16: return 2;
    case Type::kInt32: case Type::kUint32: case Type::kFloat32: return 4;
    case Type::kFloat64: return 8;
  }
  return 1;
}

// A colour component's full scale: 255 for bytes, 65535 for 16 bits, 1 for floating point.
double FullScale(Type t) {
  if (t == Type::kUint8 || t == Type::kInt8) return 255;
  if (t == Type::kUint16 || t == Type::kInt16) return 65535;
  return 1;
}

// One declared value of an element. For a list, type is that of the items and count_type that of
// the number written before them; for a plain value count_type has no meaning.
struct Property {
  std::string name;
  Type type = Type::kFloat32;
  bool list = false;
  Type count_type = Type::kUint8;
};

// The properties stand in the order of the header, which is the order of their values in the body;
// ReadPly relies on it to walk through each entry.
struct Element {
  std::string name;
  std::uint64_t count = 0;
  std::vector<Property> properties;
};

enum class Format { kAscii, kLittle, kBig };

// The values of the body, one at a time, ASCII or binary.
class Body {
 public:
  Body(std::span<const std::uint8_t> bytes, Format format) : bytes_(bytes), format_(format) {}

  // Takes the next value and moves past it. The type decides the width in a binary body and is
  // ignored in an ASCII one. A double holds each of the 8, 16 and 32 bit integers exactly, so
  // indexes lose nothing on the way.
  double Read(Type type, const std::string& what) {
    if (format_ == Format::kAscii) return ReadText(what);
    const std::size_t n = SizeOf(type);
    // The position never passes the end, so this subtraction cannot wrap round; comparing the
    // remainder also avoids adding to the position before the check.
    if (bytes_.size() - at_ < n) throw DataError("the PLY file ends inside " + what);
    std::uint8_t raw[8];
    std::memcpy(raw, bytes_.data() + at_, n);
    at_ += n;
    // The copies below read the bytes in the host's own order, taken to be little-endian. A
    // big-endian 00 00 01 02 becomes 02 01 00 00 and reads as 258.
    if (format_ == Format::kBig) std::reverse(raw, raw + n);
    switch (type) {
      case Type::kInt8: return static_cast<std::int8_t>(raw[0]);
      case Type::kUint8: return raw[0];
      case Type::kInt16: { std::int16_t v; std::memcpy(&v, raw, 2); return v; }
      case Type::kUint16: { std::uint16_t v; std::memcpy(&v, raw, 2); return v; }
      case Type::kInt32: { std::int32_t v; std::memcpy(&v, raw, 4); return v; }
      case Type::kUint32: { std::uint32_t v; std::memcpy(&v, raw, 4); return v; }
      case Type::kFloat32: { float v; std::memcpy(&v, raw, 4); return v; }
      case Type::kFloat64: { double v; std::memcpy(&v, raw, 8); return v; }
    }
    return 0;
  }

  // The fewest bytes `count` more values of at least `least` bytes each can take.
  bool Holds(std::uint64_t count, std::size_t least) const {
    // Five ASCII bytes "1 2 3" can hold (5 + 1) / 2 = 3 values. The binary case divides the bytes
    // left instead of multiplying the count, which could overflow; least must therefore not be 0.
    const std::uint64_t left = bytes_.size() - at_;
    if (format_ == Format::kAscii) return count <= (left + 1) / 2;  // a digit, and a space before the next
    return count <= left / least;
  }

 private:
  // Takes the next word between white space. Line ends count as any other space, so an element's
  // values may be spread over lines in any way.
  double ReadText(const std::string& what) {
    while (at_ < bytes_.size() && std::isspace(bytes_[at_])) at_++;
    const std::size_t start = at_;
    while (at_ < bytes_.size() && !std::isspace(bytes_[at_])) at_++;
    if (start == at_) throw DataError("the PLY file ends inside " + what);
    const std::string word(reinterpret_cast<const char*>(bytes_.data() + start), at_ - start);
    const std::string lower = [&] {
      std::string s = word;
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    }();
    // The word is not empty here, so its first character may be looked at. The sign is set aside
    // to recognise "nan" and "inf" in any case; such values pass on as numbers, and whoever uses
    // them has to test for them.
    const std::string_view bare = std::string_view(lower).substr(lower[0] == '-' || lower[0] == '+' ? 1 : 0);
    if (bare == "nan") return std::nan("");
    if (bare == "inf" || bare == "infinity") return lower[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    // Read as everywhere in the tool: the same in every locale and in the page.
    const auto v = ParseDecimal(std::string_view(word).substr(word[0] == '+' ? 1 : 0));
    if (!v) throw DataError("the PLY file has '" + word + "' in " + what + ", which is not a number");
    return *v;
  }

  std::span<const std::uint8_t> bytes_;
  Format format_;
  std::size_t at_ = 0;
};

struct Header {
  Format format = Format::kAscii;
  std::vector<Element> elements;
  std::size_t body = 0;  // where the body starts
};

// Reads the header line by line up to end_header and leaves body at the byte after that line's
// end, where binary data may start at once. The elements keep their order, as the body follows it.
// An unknown keyword is an error, since ignoring one could put the reading of the body out of
// step.
Header ReadHeader(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.substr(0, 3) != "ply") throw DataError("the file does not start with 'ply', so it is not a PLY file");
  Header h;
  std::size_t at = 0;
  bool format_seen = false;
  int line = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) throw DataError("the PLY file's header has no end_header line");
    std::string_view l = text.substr(at, end - at);
    // Headers with CR LF line ends are read as well; without this the last word of each line would
    // carry the CR and match nothing.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    at = end + 1;
    line++;
    std::vector<std::string_view> w;
    for (std::size_t i = 0; i < l.size();) {
      const std::size_t s = l.find_first_not_of(" \t", i);
      if (s == std::string_view::npos) break;
      std::size_t e = l.find_first_of(" \t", s);
      if (e == std::string_view::npos) e = l.size();
      w.push_back(l.substr(s, e - s));
      i = e;
    }
    const std::string where = "line " + std::to_string(line) + " of the PLY header";
    // The word "ply" is accepted on the first line alone. A file starting "plyx" passes the test
    // of three letters above but ends in the keyword error below.
    if (w.empty() || w[0] == "comment" || w[0] == "obj_info" || (line == 1 && w[0] == "ply")) continue;
    if (w[0] == "end_header") break;
    if (w[0] == "format") {
      if (w.size() < 2) throw DataError(where + ": the format is not named");
      if (w[1] == "ascii") h.format = Format::kAscii;
      else if (w[1] == "binary_little_endian") h.format = Format::kLittle;
      else if (w[1] == "binary_big_endian") h.format = Format::kBig;
      else throw DataError(where + ": '" + std::string(w[1]) + "' is not a PLY format");
      format_seen = true;
    } else if (w[0] == "element") {
      // Fifteen digits at most keep std::stoull from overflowing. The digit test also refuses
      // signs, so "-1" does not wrap round to a huge count.
      if (w.size() != 3 || w[2].find_first_not_of("0123456789") != std::string_view::npos || w[2].size() > 15) {
        throw DataError(where + ": an element takes a name and a count");
      }
      h.elements.push_back({std::string(w[1]), std::stoull(std::string(w[2])), {}});
    } else if (w[0] == "property") {
      if (h.elements.empty()) throw DataError(where + ": a property before any element");
      Property p;
      // In "property list uchar int vertex_indices" the words 2, 3 and 4 are the count's type, the
      // items' type and the name. A floating-point type for the count is refused.
      if (w.size() == 5 && w[1] == "list") {
        const auto count = TypeNamed(w[2]), item = TypeNamed(w[3]);
        if (!count || !item || *count == Type::kFloat32 || *count == Type::kFloat64) throw DataError(where + ": the list's types are not PLY's");
        p = {std::string(w[4]), *item, true, *count};
      } else if (w.size() == 3 && TypeNamed(w[1])) {
        p = {std::string(w[2]), *TypeNamed(w[1]), false, Type::kUint8};
      } else {
        throw DataError(where + ": '" + std::string(l) + "' is not a property PLY knows");
      }
      // A property belongs to the element line last seen above it.
      h.elements.back().properties.push_back(p);
    } else {
      throw DataError(where + ": '" + std::string(w[0]) + "' is not a PLY header keyword");
    }
  }
  // Without this check a header with no format line would be read as ASCII, the default.
  if (!format_seen) throw DataError("the PLY file's header gives no format");
  h.body = at;
  return h;
}

// The order of names is the order of preference: with both "r" and "red" declared, "red" is taken
// wherever it stands. Lists are passed over, as a position or colour component is a single value;
// -1 means not found.
int IndexOf(const Element& e, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    for (std::size_t i = 0; i < e.properties.size(); i++) {
      if (e.properties[i].name == n && !e.properties[i].list) return static_cast<int>(i);
    }
  }
  return -1;
}

int ListIndexOf(const Element& e) {
  for (std::size_t i = 0; i < e.properties.size(); i++) {
    if (e.properties[i].list && (e.properties[i].name == "vertex_indices" || e.properties[i].name == "vertex_index")) return static_cast<int>(i);
  }
  return -1;
}

// What ReadPly keeps of the body. Colours runs parallel to vertices, one entry each, empty when
// the file gives no full colour, so one index serves both.
struct PlyData {
  std::vector<Point3> vertices;
  std::vector<std::optional<Colour>> colours;
  // Each face or strip, in the file's order; a strip's corners as written (-1 between strips).
  struct Polygon {
    bool strip = false;
    std::vector<long long> corners;
    std::uint64_t number = 0;  // within its element, for messages
    std::optional<Colour> colour;  // the face's own colour, when the file gives faces colours
  };
  std::vector<Polygon> polygons;
};

// Walks through the body in the order the header declares. Values nobody wants are read all the
// same, because the next one is found by reading past them. Corner numbers are not checked here:
// faces may come before the vertices, so ReadPlyModel compares them with the final count.
PlyData ReadPly(std::span<const std::uint8_t> bytes) {
  const Header header = ReadHeader(bytes);
  Body body(bytes.subspan(header.body), header.format);
  PlyData data;
  bool vertices_read = false;
  for (const Element& e : header.elements) {
    std::size_t least = 0;
    // A list may be empty, so its count alone is certain to be there. Three floats and three
    // uchars need 15 bytes an entry; a face with one uchar-counted list needs 1.
    for (const Property& p : e.properties) least += p.list ? SizeOf(p.count_type) : SizeOf(p.type);
    if (!body.Holds(e.count, std::max<std::size_t>(least, 1)) && !e.properties.empty()) {
      throw DataError("the PLY file's " + e.name + " element counts " + std::to_string(e.count) + ", more than the file holds");
    }
    // The first vertex element is the one kept; a second would shift the numbers the faces refer
    // to, so it is read past.
    const bool vertex = e.name == "vertex" && !vertices_read;
    const bool face = e.name == "face" || e.name == "tristrips";
    const int x = IndexOf(e, {"x"}), y = IndexOf(e, {"y"}), z = IndexOf(e, {"z"});
    const int r = IndexOf(e, {"red", "r", "diffuse_red"}), g = IndexOf(e, {"green", "g", "diffuse_green"}),
              b = IndexOf(e, {"blue", "b", "diffuse_blue"});
    if (vertex && (x < 0 || y < 0 || z < 0)) throw DataError("the PLY file's vertices have no x, y and z");
    const int list = face ? ListIndexOf(e) : -1;
    for (std::uint64_t n = 0; n < e.count; n++) {
      const std::string what = e.name + " " + std::to_string(n + 1);
      Point3 position{};
      Colour colour{};
      PlyData::Polygon polygon{e.name == "tristrips", {}, n + 1, std::nullopt};
      for (std::size_t k = 0; k < e.properties.size(); k++) {
        const Property& p = e.properties[k];
        if (p.list) {
          const double count = body.Read(p.count_type, what);
          // Written so that NaN fails too. The range has to be tested before the conversion to an
          // integer, which is undefined for negative or huge values, and Holds then stops a count
          // the remaining bytes cannot supply before the loop stores its items.
          if (!(count >= 0 && count < 1e15) || !body.Holds(static_cast<std::uint64_t>(count), SizeOf(p.type))) {
            std::ostringstream told;
            told << count;
            throw DataError("the PLY file's " + what + " has a list of " + told.str() + " values, more than the file holds");
          }
          for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(count); i++) {
            const double v = body.Read(p.type, what);
            // An index beyond any file's vertices (or not a number) is kept as one that is
            // out of range, for the message.
            if (static_cast<int>(k) == list) polygon.corners.push_back(v >= -1 && v < 1e15 ? static_cast<long long>(v) : -2);
          }
          continue;
        }
        const double v = body.Read(p.type, what);
        const int at = static_cast<int>(k);
        if (at == x) position[0] = v;
        // Absent properties have the index -1, which no position in the list equals, so they need
        // no test of their own.
        if (at == y) position[1] = v;
        if (at == z) position[2] = v;
        if (at == r) colour[0] = v / FullScale(p.type);
        if (at == g) colour[1] = v / FullScale(p.type);
        if (at == b) colour[2] = v / FullScale(p.type);
      }
      if (vertex) {
        data.vertices.push_back(position);
        // A colour counts when all three components are declared. The empty entry otherwise added
        // keeps colours as long as vertices.
        if (r >= 0 && g >= 0 && b >= 0) data.colours.emplace_back(colour);
        else data.colours.emplace_back();
      } else if (list >= 0) {
        if (r >= 0 && g >= 0 && b >= 0) polygon.colour = colour;
        data.polygons.push_back(std::move(polygon));
      }
    }
    if (vertex) vertices_read = true;
  }
  return data;
}

}  // namespace

SourceMesh ReadPlyModel(std::span<const std::uint8_t> bytes, Findings& notes) {
  const PlyData data = ReadPly(bytes);
  MeshAssembly out;
  const long long count = static_cast<long long>(data.vertices.size());
  // Turns a corner as written into an index into the vertices, which count from 0, or throws. The
  // message counts faces and corners from 1. The -2 that ReadPly puts for an unusable number gets
  // its own wording, as the original value is gone.
  auto corner = [&](const PlyData::Polygon& p, std::size_t k) {
    const long long v = p.corners[k];
    if (v < 0 || v >= count) {
      throw DataError(std::string(p.strip ? "strip " : "face ") + std::to_string(p.number) + ": corner " + std::to_string(k + 1) +
                      (v == -2 ? std::string(" is no vertex number") : " is vertex " + std::to_string(v)) + ", and the file has " +
                      std::to_string(count) + " vertices");
    }
    return static_cast<std::size_t>(v);
  };
  // A face's own colour, else the mean of its corners' when they all have one.
  auto face = [&](const std::vector<std::size_t>& corners, const std::optional<Colour>& own) {
    std::vector<Point3> points;
    Colour sum{0, 0, 0};
    bool coloured = true;
    for (std::size_t v : corners) {
      points.push_back(data.vertices[v]);
      if (!data.colours[v]) coloured = false;
      else for (int c = 0; c < 3; c++) sum[c] += (*data.colours[v])[c];
    }
    std::optional<Colour> colour = own;
    // The mean is taken for each component: corners with red 1, 0.5 and 0 give 0.5. One corner
    // without a colour drops the mean. The list must not be empty, which the callers below see to.
    if (coloured && !own) {
      for (double& c : sum) c /= static_cast<double>(corners.size());
      colour = sum;
    }
    // Faces of one or two corners have no area and go to the assembly as a point or a line.
    // Vertices that no face or strip uses are not handed over at all.
    if (corners.size() == 1) out.Point(points[0]);
    else if (corners.size() == 2) out.Line();
    else out.Face(points, -1, colour);
  };
  for (const PlyData::Polygon& p : data.polygons) {
    if (!p.strip) {
      std::vector<std::size_t> corners;
      for (std::size_t k = 0; k < p.corners.size(); k++) corners.push_back(corner(p, k));
      if (!corners.empty()) face(corners, p.colour);
      continue;
    }
    // A strip's triangles, every other one turned so that all face one way; -1 starts anew.
    std::vector<std::size_t> run;
    // Goes one step past the last corner, so the final strip is closed in the same way as one
    // followed by -1. The size is tested first, which keeps the read within the list.
    for (std::size_t k = 0; k <= p.corners.size(); k++) {
      if (k == p.corners.size() || p.corners[k] == -1) {
        for (std::size_t i = 0; i + 2 < run.size(); i++) {
          // A repeated corner joins two strips into one; it is no face.
          if (run[i] == run[i + 1] || run[i + 1] == run[i + 2] || run[i] == run[i + 2]) continue;
          // The strip 0 1 2 3 gives 0 1 2 and then 2 1 3, both wound the same way. The parity
          // follows the position in the run, so a skipped triangle still counts and those after it
          // keep their side.
          if (i % 2 == 0) face({run[i], run[i + 1], run[i + 2]}, p.colour);
          else face({run[i + 1], run[i], run[i + 2]}, p.colour);
        }
        run.clear();
        continue;
      }
      run.push_back(corner(p, k));
    }
  }
  return out.Finish(notes);
}

// Gives the vertices alone, in the file's order. Faces are still parsed, so a body broken there is
// an error here too, but their corner numbers are not checked. Coordinates that are not finite are
// refused with the vertex's number, counted from 1.
std::vector<Point3> ReadPlyPoints(std::span<const std::uint8_t> bytes) {
  PlyData data = ReadPly(bytes);
  for (std::size_t i = 0; i < data.vertices.size(); i++) {
    if (const std::string why = NonFiniteCoordinate(data.vertices[i]); !why.empty()) {
      throw DataError("vertex " + std::to_string(i + 1) + ": " + why);
    }
  }
  if (data.vertices.empty()) throw DataError("the file holds no points");
  // A member of a local object is not moved by itself on return; std::move saves copying the whole
  // list.
  return std::move(data.vertices);
}

}  // namespace rdata
