// glTF 2.0 models (.gltf JSON with its buffers, or .glb), read as the import library reads
// them: the default scene's nodes depth first with their placements in float as the
// library multiplies them, each mesh's primitives in order, strips and fans made into the
// library's triangles. Every index, offset and length is checked against the data it
// points into before a byte is read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include "tools/retrace-data/model_assembly.h"
#include "tools/retrace-data/model_readers.h"
#include "tools/retrace-data/texture_colour.h"

namespace rdata {

namespace {

using nlohmann::json;

// Compared with what U32 returns, which takes the first byte as the lowest, so the file itself
// begins with the bytes 67 6C 54 46.
constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;
// More corners than any model the tool can make an object of, even simplified: a small
// file whose nodes place a large mesh many times stops here rather than filling memory.
constexpr std::uint64_t kMaxCorners = 50'000'000;

// A placement as the library holds one: float, rows a to d, columns 1 to 4.
struct Matrix {
  // Starts as the identity, which Local and the scene's roots rely on. Points are columns, so a
  // translation sits in the fourth column.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// a * b, each sum in the library's order.
Matrix Product(const Matrix& a, const Matrix& b) {
  // The product applies b first and then a, which is why a node's placement is the parent's times
  // its own. Float addition is not associative, so regrouping the sums could change the last bits
  // of the result.
  Matrix r;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      r.m[i][j] = b.m[0][j] * a.m[i][0] + b.m[1][j] * a.m[i][1] + b.m[2][j] * a.m[i][2] + b.m[3][j] * a.m[i][3];
    }
  }
  return r;
}

// The sums are of floats and only their result is widened to double. The matrix's last row is not
// used, so there is no perspective division.
Point3 Place(const Matrix& t, const float v[3]) {
  Point3 p;
  for (int i = 0; i < 3; i++) p[static_cast<std::size_t>(i)] = double(t.m[i][0] * v[0] + t.m[i][1] * v[1] + t.m[i][2] * v[2] + t.m[i][3]);
  return p;
}

// Puts the bytes together lowest first, whatever the machine's own order. The caller must have
// checked that four bytes are there from `at` on.
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
         std::uint32_t(bytes[at + 3]) << 24;
}

// Takes the usual alphabet and the URL one, with '-' and '_' for 62 and 63. Characters after the
// first '=' are refused unless they are '=' too, and `what` opens the message.
std::vector<std::uint8_t> Base64(std::string_view text, const std::string& what) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t padding = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+' || c == '-') value = 62;
    else if (c == '/' || c == '_') value = 63;
    else if (c == '=') {
      padding++;
      continue;
    } else {
      throw DataError(what + " holds a character that is not base64");
    }
    if (padding != 0) throw DataError(what + " has base64 after its end");
    // Bits pushed out at the top were written earlier, so the overflow does no harm. "TW" is 19
    // and 22: bits become 19 * 64 + 22 = 1238 with 12 held, and 1238 >> 4 gives the byte 77 with 4
    // bits left over.
    bits = bits << 6 | std::uint32_t(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  // Fewer than 8 bits left at the end are dropped: "TQ==" holds 12 bits and gives one byte.
  return out;
}

// Turns "%20" into the character 2 * 16 + 0 = 32, a space. A '%' without two hexadecimal digits
// after it is kept as it stands, so "100%" comes back unchanged.
std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); i++) {
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    if (s[i] == '%' && i + 2 < s.size() + 0 && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The data of one accessor, checked to lie within its buffer.
struct Elements {
  // Borrowed from the reader's buffers, its decoded views or the input bytes, so it must not
  // outlive them.
  const std::uint8_t* data = nullptr;
  // Bytes from the start of one element to the start of the next; at least the size of an element,
  // as Accessor checks.
  std::size_t stride = 0;
  std::size_t count = 0;
  int component = 0;   // componentType
  bool normalized = false;  // integers stand for -1..1 or 0..1
  int components = 0;  // 1 for SCALAR, 3 for VEC3...
  std::string name;    // "accessor 3", for messages
};

// Bytes of one component, by the types Component and Index read: 5120 and 5121 are signed and
// unsigned bytes, 5122 and 5123 the same in 16 bits, 5125 unsigned 32 bits and 5126 float. 0
// stands for an unknown type, which Accessor refuses before anything is read with it.
std::size_t ComponentSize(int type) {
  switch (type) {
    case 5120: case 5121: return 1;
    case 5122: case 5123: return 2;
    case 5125: case 5126: return 4;
    default: return 0;
  }
}

// Reads one file per object, since the document, the binary chunk, the corner count and the
// assembled mesh gather state that is not reset. Read walks the scene's nodes and hands each mesh
// with its placement to Mesh and then Primitive, which draw their data through Accessor, ViewBytes
// and Buffer, in that order from meaning to bytes. The constructor's arguments are held by
// reference and must outlive the reader.
class GltfReader {
 public:
  GltfReader(const CompanionFiles& companions, Findings& notes, const PictureDecoder& decode)
      : companions_(companions), notes_(notes), decode_(decode) {}
  SourceMesh Read(std::span<const std::uint8_t> bytes);

 private:
  std::span<const std::uint8_t> SplitGlb(std::span<const std::uint8_t> bytes);
  const json& Item(const char* array, const json& index, const std::string& who);
  std::uint64_t Whole(const json& object, const char* key, const std::string& who, std::optional<std::uint64_t> fallback);
  float Number(const json& value, const std::string& who);
  std::vector<float> Numbers(const json& object, const char* key, std::size_t n, const std::string& who);
  std::span<const std::uint8_t> Buffer(std::uint64_t index);
  Elements Accessor(const json& index, const std::string& who);
  Matrix Local(const json& node, const std::string& who);
  int Material(const json& primitive, const std::string& who);
  // The base colour texture of the primitive's material, and the texture coordinates it
  // is laid on by; nullptr when it has none that can be read.
  const Texture* MaterialTexture(const json& primitive, std::string& coordinates);
  std::span<const std::uint8_t> ViewBytes(const json& index, const std::string& who);
  std::span<const std::uint8_t> Decompressed(std::uint64_t index, const json& meshopt, const std::string& who);
  void Primitive(const json& primitive, const Matrix& placement, const std::string& who);
  void Mesh(const json& index, const Matrix& placement, const std::string& who);

  const CompanionFiles& companions_;
  Findings& notes_;
  const PictureDecoder& decode_;
  // By image index. An empty optional records an image that could not be read, so it is neither
  // tried nor warned of again.
  std::map<std::uint64_t, std::optional<Texture>> images_;
  // Item returns references into this document, so it must not be changed once it is parsed.
  json doc_;
  // The GLB file's binary chunk, a view of the input; unset for plain JSON or a GLB file without
  // one.
  std::optional<std::span<const std::uint8_t>> bin_;
  // Bytes of buffers that have a uri. Spans into these vectors are handed out while more buffers
  // are loaded; a std::map does not move its values when it grows, so they stay valid.
  std::map<std::uint64_t, std::vector<std::uint8_t>> buffers_;
  std::map<std::uint64_t, std::vector<std::uint8_t>> decompressed_;  // by bufferView
  MeshAssembly out_;
  // Summed over every placement of a primitive, not once per primitive in the file.
  std::uint64_t corners_ = 0;
};

// Returns the JSON chunk and, as a side effect, sets bin_ to the first binary chunk after it. The
// header is 12 bytes: the magic number, the version and the whole length.
std::span<const std::uint8_t> GltfReader::SplitGlb(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12) throw DataError("the GLB file ends inside its header");
  const std::uint32_t version = U32(bytes, 4);
  if (version != 2) throw DataError("the GLB file is of glTF version " + std::to_string(version) + "; the tool reads version 2");
  const std::uint32_t length = U32(bytes, 8);
  if (length > bytes.size()) {
    throw DataError("the GLB file is cut short: its header gives " + std::to_string(length) + " bytes and it holds " +
                    std::to_string(bytes.size()));
  }
  // Bytes after the length the header gives are ignored. A length below 12 is raised to 12, so the
  // loop finds no chunk and the file is refused for having no JSON.
  bytes = bytes.first(std::max<std::size_t>(length, 12));
  std::optional<std::span<const std::uint8_t>> text;
  for (std::size_t at = 12; at < bytes.size();) {
    if (bytes.size() - at < 8) throw DataError("the GLB file ends inside a chunk header at " + formats::AtByte(at));
    const std::uint32_t size = U32(bytes, at);
    const std::uint32_t type = U32(bytes, at + 4);
    // The check before it ensures that 8 bytes are left, so this subtraction cannot wrap. Adding
    // the size to the position instead could overflow where std::size_t has 32 bits.
    if (size > bytes.size() - at - 8) throw DataError("the GLB chunk at " + formats::AtByte(at) + " runs past the end of the file");
    const auto data = bytes.subspan(at + 8, size);
    if (!text) {
      if (type != kChunkJson) throw DataError("the GLB file's first chunk is not its JSON");
      text = data;
    } else if (type == kChunkBin && !bin_) {
      bin_ = data;
    }
    // Grows by at least 8 even for an empty chunk, so the loop ends. Chunks of other types, and
    // binary chunks after the first, are stepped over.
    at += 8 + std::size_t(size);
  }
  if (!text) throw DataError("the GLB file has no JSON chunk");
  return *text;
}

// Follows an index of the document to its object, with `who` as the one that names it in the
// message. An index must be an integer in the JSON, so 1.0 is refused as well as -1. The signed
// case is tested too because json(0), made from an int, is held as a signed number.
const json& GltfReader::Item(const char* array, const json& index, const std::string& who) {
  if (!index.is_number_unsigned() && !(index.is_number_integer() && index.get<std::int64_t>() >= 0)) {
    throw DataError(who + " names " + array + " by something that is not a whole number");
  }
  const std::uint64_t i = index.get<std::uint64_t>();
  const auto it = doc_.find(array);
  // A missing array counts as empty, so any index into it is refused before `it` is dereferenced.
  const std::size_t size = it != doc_.end() && it->is_array() ? it->size() : 0;
  if (i >= size) throw DataError(who + " names " + array + " " + std::to_string(i) + ", and the file has " + std::to_string(size));
  const json& item = (*it)[static_cast<std::size_t>(i)];
  if (!item.is_object()) throw DataError(std::string(array) + " " + std::to_string(i) + " is not a JSON object");
  return item;
}

// An empty fallback makes the member required. A fallback only stands in for a missing member: one
// that is there but is not a whole number is an error either way.
std::uint64_t GltfReader::Whole(const json& object, const char* key, const std::string& who, std::optional<std::uint64_t> fallback) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (fallback) return *fallback;
    throw DataError(who + " has no " + key);
  }
  if (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0)) return it->get<std::uint64_t>();
  throw DataError(who + "'s " + key + " is not a whole number");
}

float Finite(double v, const std::string& who) {
  if (!std::isfinite(v)) throw DataError(who + " holds a number that is not finite");
  return static_cast<float>(v);
}

float GltfReader::Number(const json& value, const std::string& who) {
  if (!value.is_number()) throw DataError(who + " holds something that is not a number");
  return Finite(value.get<double>(), who);
}

std::vector<float> GltfReader::Numbers(const json& object, const char* key, std::size_t n, const std::string& who) {
  // Callers check first that the key is there; at() would otherwise throw the JSON library's own
  // exception, which ReadGltfModel words as a malformed file.
  const json& value = object.at(key);
  if (!value.is_array() || value.size() != n) throw DataError(who + "'s " + key + " is not " + std::to_string(n) + " numbers");
  std::vector<float> out;
  for (const json& v : value) out.push_back(Number(v, who + "'s " + key));
  return out;
}

// Loads a buffer with a uri on first use and returns exactly byteLength bytes of it, so callers
// can check offsets against the size of the span.
std::span<const std::uint8_t> GltfReader::Buffer(std::uint64_t index) {
  const std::string who = "buffer " + std::to_string(index);
  const json& buffer = Item("buffers", json(index), "a bufferView");
  const std::uint64_t declared = Whole(buffer, "byteLength", who, std::nullopt);
  std::span<const std::uint8_t> data;
  const auto uri = buffer.find("uri");
  if (uri == buffer.end()) {
    // Only buffer 0 may stand for the binary chunk, and only when SplitGlb found one.
    if (index != 0 || !bin_) throw DataError(who + " has no uri, and no binary chunk of a GLB file holds it");
    data = *bin_;
  } else {
    if (!uri->is_string()) throw DataError(who + "'s uri is not a string");
    const std::string text = uri->get<std::string>();
    auto held = buffers_.find(index);
    if (held == buffers_.end()) {
      std::vector<std::uint8_t> bytes;
      if (text.rfind("data:", 0) == 0) {
        const auto comma = text.find(',');
        // ";base64" must stand right before the comma, and the test for 7 keeps the subtraction
        // from wrapping. In "data:application/octet-stream;base64,AAAA" the comma is at 36, so the
        // seven characters from 29 are compared.
        if (comma == std::string::npos || comma < 7 || text.compare(comma - 7, 7, ";base64") != 0) {
          throw DataError(who + "'s data uri is not base64");
        }
        bytes = Base64(std::string_view(text).substr(comma + 1), who + "'s data uri");
      } else {
        auto file = Companion(companions_, text);
        // The name is tried as written first, so a file whose real name holds a '%' is found
        // before its decoded form is looked for.
        if (!file && text.find('%') != std::string::npos) file = Companion(companions_, PercentDecoded(text));
        if (!file) throw DataError("buffer file '" + PlainFileName(text) + "' cannot be read");
        bytes = std::move(*file);
      }
      held = buffers_.emplace(index, std::move(bytes)).first;
    }
    data = held->second;
  }
  // Too few bytes are an error, but more are allowed and cut off, as a binary chunk may be padded
  // past its buffer's end.
  if (data.size() < declared) {
    throw DataError(who + " holds " + std::to_string(data.size()) + " bytes, fewer than the " + std::to_string(declared) +
                    " its byteLength gives");
  }
  return data.first(static_cast<std::size_t>(declared));
}

// Settles the element's size, then the stride, then the range, each from the one before. Component
// and Index do no range checks of their own, so what is refused here is what keeps their reads
// inside the data.
Elements GltfReader::Accessor(const json& index, const std::string& who) {
  const json& accessor = Item("accessors", index, who);
  Elements e;
  e.name = "accessor " + std::to_string(index.get<std::uint64_t>());
  if (accessor.contains("sparse")) throw DataError(e.name + " is sparse, which the tool does not read");
  if (!accessor.contains("bufferView")) throw DataError(e.name + " has no bufferView, which the tool does not read");
  const std::uint64_t count = Whole(accessor, "count", e.name, std::nullopt);
  const std::uint64_t offset = Whole(accessor, "byteOffset", e.name, 0);
  e.component = static_cast<int>(Whole(accessor, "componentType", e.name, std::nullopt));
  const std::size_t size = ComponentSize(e.component);
  if (size == 0) throw DataError(e.name + "'s componentType " + std::to_string(e.component) + " is not one of glTF's");
  const json& type = accessor.at("type");
  // A type that is not a string becomes empty text, which matches no name and is refused two lines
  // further down.
  const std::string t = type.is_string() ? type.get<std::string>() : "";
  e.components = t == "SCALAR" ? 1 : t == "VEC2" ? 2 : t == "VEC3" ? 3 : t == "VEC4" ? 4 : t == "MAT2" ? 4 : t == "MAT3" ? 9 : t == "MAT4" ? 16 : 0;
  if (e.components == 0) throw DataError(e.name + "'s type is not one of glTF's");
  const auto normalized = accessor.find("normalized");
  e.normalized = normalized != accessor.end() && normalized->is_boolean() && normalized->get<bool>();
  const json& view = Item("bufferViews", accessor.at("bufferView"), e.name);
  const std::string vname = "the bufferView of " + e.name;
  const std::uint64_t element = size * std::uint64_t(e.components);
  // Without a byteStride the elements are packed one after the other.
  const std::uint64_t stride = Whole(view, "byteStride", vname, element);
  // This also keeps the stride above zero, which the division in the range check needs.
  if (stride < element) throw DataError(vname + " has a byteStride smaller than " + e.name + "'s elements");
  const auto data = ViewBytes(accessor.at("bufferView"), e.name);
  // For a compressed view this is the decoded size. The check divides instead of multiplying, so a
  // huge count cannot overflow it. With a view of 100 bytes, offset 4, elements of 12 and stride
  // 16, (100 - 4 - 12) / 16 is 5, so count may be 6: the last element ends at 4 + 80 + 12 = 96,
  // and a seventh would end at 112.
  const std::uint64_t view_length = data.size();
  // The last element must end within the view: offset + stride * (count - 1) + element.
  if (count != 0 && (offset > view_length || element > view_length - offset ||
                     (count - 1) > (view_length - offset - element) / stride)) {
    throw DataError(e.name + " runs past the end of its bufferView");
  }
  e.data = data.data() + offset;
  e.stride = static_cast<std::size_t>(stride);
  e.count = static_cast<std::size_t>(count);
  return e;
}

// One component of element i, as float: integers as they are, or brought to 0..1 (unsigned)
// and -1..1 (signed) when normalized.
float Component(const Elements& e, std::size_t i, int k) {
  const std::uint8_t* at = e.data + i * e.stride + std::size_t(k) * ComponentSize(e.component);
  switch (e.component) {
    case 5126: {
      float f;
      // Copied rather than read through a float pointer, because the file may place the value at
      // an address not aligned for it.
      std::memcpy(&f, at, 4);
      return f;
    }
    case 5120: {
      const float v = static_cast<std::int8_t>(at[0]);
      // -128 / 127 is a little below -1, so the result is held at -1; the 16-bit case does the
      // same for -32768.
      return e.normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case 5121: return e.normalized ? float(at[0]) / 255.0f : float(at[0]);
    case 5122: {
      std::int16_t v;
      std::memcpy(&v, at, 2);
      return e.normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
    }
    case 5123: {
      std::uint16_t u;
      std::memcpy(&u, at, 2);
      return e.normalized ? float(u) / 65535.0f : float(u);
    }
    // Unsigned 32-bit values end here as 0, which is why Primitive refuses them for positions,
    // colours and texture coordinates.
    default: return 0;
  }
}

// Reads what is neither a byte nor a 16-bit index as 32 bits; Primitive lets only the three
// unsigned types through.
std::uint32_t Index(const Elements& e, std::size_t i) {
  const std::uint8_t* at = e.data + i * e.stride;
  if (e.component == 5121) return at[0];
  if (e.component == 5123) {
    std::uint16_t u;
    std::memcpy(&u, at, 2);
    return u;
  }
  std::uint32_t u;
  std::memcpy(&u, at, 4);
  return u;
}

// A matrix, when given, is the whole placement and the other three members are not looked at.
// Otherwise the result is translation * rotation * scale, so a point is scaled first, then turned,
// then moved.
Matrix GltfReader::Local(const json& node, const std::string& who) {
  Matrix local;
  if (node.contains("matrix")) {
    // The file's matrix is by columns.
    const std::vector<float> v = Numbers(node, "matrix", 16, who);
    // The file's number 12 has c = 3 and r = 0, so it lands in m[0][3], the x of the translation.
    for (int c = 0; c < 4; c++) {
      for (int r = 0; r < 4; r++) local.m[r][c] = v[std::size_t(c * 4 + r)];
    }
    return local;
  }
  if (node.contains("translation")) {
    const std::vector<float> t = Numbers(node, "translation", 3, who);
    Matrix m;
    for (int r = 0; r < 3; r++) m.m[r][3] = t[std::size_t(r)];
    local = Product(local, m);
  }
  if (node.contains("rotation")) {
    const std::vector<float> q = Numbers(node, "rotation", 4, who);
    // The quaternion is x, y, z, w and is used as given, without being brought to unit length. A
    // quarter turn about z, (0, 0, 0.7071, 0.7071), gives about 0 for m[0][0], -1 for m[0][1] and
    // 1 for m[1][0], which turns the x axis onto y.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix m;
    m.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m.m[0][1] = 2.0f * (x * y - z * w);
    m.m[0][2] = 2.0f * (x * z + y * w);
    m.m[1][0] = 2.0f * (x * y + z * w);
    m.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m.m[1][2] = 2.0f * (y * z - x * w);
    m.m[2][0] = 2.0f * (x * z - y * w);
    m.m[2][1] = 2.0f * (y * z + x * w);
    m.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    local = Product(local, m);
  }
  if (node.contains("scale")) {
    const std::vector<float> s = Numbers(node, "scale", 3, who);
    Matrix m;
    for (int r = 0; r < 3; r++) m.m[r][r] = s[std::size_t(r)];
    local = Product(local, m);
  }
  return local;
}

// The material as ImportModel takes it: named materials with their base colour (white
// when the file gives none); the library gives unnamed ones no name, and those count as
// no material.
int GltfReader::Material(const json& primitive, const std::string& who) {
  // -1 stands for no material, and Primitive passes it on to its faces as it is.
  const auto index = primitive.find("material");
  if (index == primitive.end()) return -1;
  const json& material = Item("materials", *index, who);
  const auto name = material.find("name");
  const std::string text = name != material.end() && name->is_string() ? name->get<std::string>() : "";
  if (text.empty() || text == "None" || text == "DefaultMaterial") return -1;
  Colour colour{1, 1, 1};
  const auto pbr = material.find("pbrMetallicRoughness");
  if (pbr != material.end() && pbr->is_object() && pbr->contains("baseColorFactor")) {
    // Four numbers are required, but the fourth, the alpha, is not used.
    const std::vector<float> c = Numbers(*pbr, "baseColorFactor", 4, "material " + std::to_string(index->get<std::uint64_t>()));
    colour = {double(c[0]), double(c[1]), double(c[2])};
  }
  // The key is the material's index and not its name, so two materials of the same name have
  // different keys.
  return out_.Material(std::to_string(index->get<std::uint64_t>()), SourceMaterial{text, colour});
}

std::span<const std::uint8_t> GltfReader::ViewBytes(const json& index, const std::string& who) {
  const json& view = Item("bufferViews", index, who);
  const std::string vname = "bufferView " + std::to_string(index.get<std::uint64_t>());
  if (const auto extensions = view.find("extensions"); extensions != view.end() && extensions->is_object()) {
    for (const char* name : {"EXT_meshopt_compression", "KHR_meshopt_compression"}) {
      // The extension has its own buffer, offset and length, so the view's own are not read for a
      // compressed view.
      if (extensions->contains(name)) return Decompressed(index.get<std::uint64_t>(), extensions->at(name), vname);
    }
  }
  const std::uint64_t offset = Whole(view, "byteOffset", vname, 0);
  const std::uint64_t length = Whole(view, "byteLength", vname, std::nullopt);
  const auto buffer = Buffer(Whole(view, "buffer", vname, std::nullopt));
  // Compares without adding offset and length, whose sum could wrap past 64 bits and seem to fit.
  // The first test keeps the subtraction from wrapping.
  if (offset > buffer.size() || length > buffer.size() - offset) throw DataError(vname + " runs past the end of its buffer");
  return buffer.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// A bufferView compressed by meshoptimizer's codecs, decoded (once) by its decoders.
std::span<const std::uint8_t> GltfReader::Decompressed(std::uint64_t index, const json& meshopt, const std::string& who) {
  // Several accessors often share a view; the data is decoded for the first and kept for the rest.
  if (const auto held = decompressed_.find(index); held != decompressed_.end()) return held->second;
  if (!meshopt.is_object()) throw DataError(who + "'s meshopt compression is not a JSON object");
  const std::string where = who + "'s compressed data";
  const std::uint64_t offset = Whole(meshopt, "byteOffset", where, 0);
  const std::uint64_t length = Whole(meshopt, "byteLength", where, std::nullopt);
  const std::uint64_t stride = Whole(meshopt, "byteStride", where, std::nullopt);
  const std::uint64_t count = Whole(meshopt, "count", where, std::nullopt);
  const auto source = Buffer(Whole(meshopt, "buffer", where, std::nullopt));
  if (offset > source.size() || length > source.size() - offset) throw DataError(where + " runs past the end of its buffer");
  const auto text = [&](const char* key, const char* fallback) {
    const auto it = meshopt.find(key);
    return it != meshopt.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
  };
  const std::string mode = text("mode", ""), filter = text("filter", "NONE");
  // Caps the output at 2^28 bytes (256 MiB) before it is allocated, so that a small file cannot
  // ask for any amount of memory; with stride 16 the count may reach 16,777,216. The stride is
  // tested for 0 first because the cap divides by it.
  if (stride == 0 || stride > 256 || count > (std::uint64_t(1) << 28) / stride) throw DataError(where + " has a size the tool does not read");
  std::vector<std::uint8_t> out(static_cast<std::size_t>(count * stride));
  const unsigned char* from = source.data() + offset;
  const std::size_t from_size = static_cast<std::size_t>(length);
  int failed = 0;
  if (mode == "ATTRIBUTES") {
    // The decoders take sizes as preconditions and do not report a breach as an error code, so the
    // stride and the count are checked before each call.
    if (stride % 4 != 0) throw DataError(where + ": attributes of a stride that is not a multiple of 4");
    failed = meshopt_decodeVertexBuffer(out.data(), count, stride, from, from_size);
  } else if (mode == "TRIANGLES" || mode == "INDICES") {
    if (stride != 2 && stride != 4) throw DataError(where + ": indices of " + std::to_string(stride) + " bytes");
    if (mode == "TRIANGLES" && count % 3 != 0) throw DataError(where + ": triangles of " + std::to_string(count) + " corners");
    failed = mode == "TRIANGLES" ? meshopt_decodeIndexBuffer(out.data(), count, stride, from, from_size)
                                 : meshopt_decodeIndexSequence(out.data(), count, stride, from, from_size);
  } else {
    throw DataError(where + " is of mode '" + mode + "', which is not one of meshopt's");
  }
  // The decoders return 0 when they succeed. Throwing here also keeps damaged data out of
  // decompressed_.
  if (failed != 0) throw DataError(where + " cannot be decoded: it is damaged");
  // Filters work in place on the decoded data, each for certain strides only. A known filter with
  // the wrong stride falls through to the last branch and is refused like an unknown one.
  if (filter == "OCTAHEDRAL" && (stride == 4 || stride == 8)) {
    meshopt_decodeFilterOct(out.data(), count, stride);
  } else if (filter == "QUATERNION" && stride == 8) {
    meshopt_decodeFilterQuat(out.data(), count, stride);
  } else if (filter == "EXPONENTIAL" && stride % 4 == 0) {
    meshopt_decodeFilterExp(out.data(), count, stride);
  } else if (filter != "NONE") {
    throw DataError(where + " has the filter '" + filter + "', which does not suit its stride of " + std::to_string(stride));
  }
  return decompressed_.emplace(index, std::move(out)).first->second;
}

const Texture* GltfReader::MaterialTexture(const json& primitive, std::string& coordinates) {
  // Without a decoder no texture is looked for, and faces keep their material's colour.
  if (!decode_) return nullptr;
  const auto index = primitive.find("material");
  if (index == primitive.end()) return nullptr;
  const json& material = Item("materials", *index, "a primitive");
  const auto pbr = material.find("pbrMetallicRoughness");
  if (pbr == material.end() || !pbr->is_object() || !pbr->contains("baseColorTexture")) return nullptr;
  const json& info = pbr->at("baseColorTexture");
  if (!info.is_object() || !info.contains("index")) return nullptr;
  // Set before the image is looked up, so the caller may use it only when a texture is returned.
  // Without a texCoord the name is TEXCOORD_0.
  coordinates = "TEXCOORD_" + std::to_string(Whole(info, "texCoord", "a baseColorTexture", 0));
  const json& texture = Item("textures", info.at("index"), "a material");
  if (!texture.contains("source")) return nullptr;
  const std::uint64_t image_index = Whole(texture, "source", "a texture", std::nullopt);
  auto held = images_.find(image_index);
  if (held == images_.end()) {
    const std::string who = "image " + std::to_string(image_index);
    // Stands outside the try: an index that names no image makes the whole file fail, while an
    // image that cannot be read costs only its texture and a warning.
    const json& image = Item("images", json(image_index), "a texture");
    std::optional<Texture> decoded;
    try {
      std::vector<std::uint8_t> bytes;
      if (image.contains("bufferView")) {
        const auto view = ViewBytes(image.at("bufferView"), who);
        bytes.assign(view.begin(), view.end());
      } else if (image.contains("uri") && image.at("uri").is_string()) {
        const std::string uri = image.at("uri").get<std::string>();
        if (uri.rfind("data:", 0) == 0) {
          const auto comma = uri.find(',');
          if (comma == std::string::npos || comma < 7 || uri.compare(comma - 7, 7, ";base64") != 0) {
            throw DataError("its data uri is not base64");
          }
          bytes = Base64(std::string_view(uri).substr(comma + 1), who + "'s data uri");
        } else {
          auto file = Companion(companions_, uri);
          if (!file && uri.find('%') != std::string::npos) file = Companion(companions_, PercentDecoded(uri));
          if (!file) throw DataError("its file '" + PlainFileName(uri) + "' cannot be read");
          bytes = std::move(*file);
        }
      } else {
        throw DataError("it has neither a bufferView nor a uri");
      }
      decoded = TextureOf(decode_(bytes));
    } catch (const DataError& e) {
      notes_.Warning(who, std::string("the texture cannot be read (") + e.what() + "), so its faces take their material's colour");
    }
    // Stored whether or not it was decoded, so an image shared by many primitives is read once and
    // warned of once.
    held = images_.emplace(image_index, std::move(decoded)).first;
  }
  // The pointer is to a value inside the map, so it stays good while later primitives add other
  // images.
  return held->second ? &*held->second : nullptr;
}

// Checks the primitive's data first and only then adds to the mesh. Faults in positions or indices
// end the read, while colours and texture coordinates of an unsuitable type or count are dropped
// with a warning.
void GltfReader::Primitive(const json& primitive, const Matrix& placement, const std::string& who) {
  if (!primitive.is_object()) throw DataError(who + " is not a JSON object");
  const auto extensions = primitive.find("extensions");
  if (extensions != primitive.end() && extensions->is_object()) {
    if (extensions->contains("KHR_draco_mesh_compression")) {
      throw DataError(who + " is compressed (KHR_draco_mesh_compression), which the tool does not read");
    }
  }
  // Mode 4, separate triangles, is the default. 0 is points, 1 to 3 are lines, 5 is a strip and 6
  // a fan.
  const std::uint64_t mode = Whole(primitive, "mode", who, 4);
  if (mode > 6) throw DataError(who + "'s mode " + std::to_string(mode) + " is not one of glTF's");
  const auto attributes = primitive.find("attributes");
  if (attributes == primitive.end() || !attributes->is_object() || !attributes->contains("POSITION")) {
    throw DataError(who + " has no POSITION");
  }
  const Elements positions = Accessor(attributes->at("POSITION"), who);
  if (positions.component == 5125 || positions.components != 3) {
    throw DataError(who + "'s POSITION is not VEC3 of floats or of quantized whole numbers");
  }
  std::optional<Elements> colours;
  if (attributes->contains("COLOR_0")) {
    colours = Accessor(attributes->at("COLOR_0"), who);
    if (colours->component != 5126 && colours->component != 5121 && colours->component != 5123) {
      notes_.Warning(who, "its vertex colours are of a component type the tool does not read; they are left out");
      colours.reset();
    } else if (colours->components != 3 && colours->components != 4) {
      notes_.Warning(who, "its vertex colours are neither VEC3 nor VEC4; they are left out");
      colours.reset();
    } else if (colours->count != positions.count) {
      notes_.Warning(who, "it has not one vertex colour per vertex; the vertex colours are left out");
      colours.reset();
    } else {
      colours->normalized = true;  // glTF's integer colours always are
    }
  }
  std::optional<Elements> indices;
  if (primitive.contains("indices")) {
    indices = Accessor(primitive.at("indices"), who);
    if (indices->components != 1 || (indices->component != 5121 && indices->component != 5123 && indices->component != 5125)) {
      throw DataError(who + "'s indices are not unsigned SCALAR");
    }
  }
  const std::size_t count = indices ? indices->count : positions.count;
  // Gives the vertex of corner k; without indices, corner k is vertex k. Positions, colours and
  // texture coordinates are read by its result, so this check is what bounds those reads.
  auto index = [&](std::size_t k) -> std::uint32_t {
    const std::uint32_t v = indices ? Index(*indices, k) : static_cast<std::uint32_t>(k);
    if (v >= positions.count) {
      throw DataError(who + ": index " + std::to_string(v) + " (number " + std::to_string(k) + ") is past its " +
                      std::to_string(positions.count) + " vertices");
    }
    return v;
  };
  // Counted before any corner is read. A mesh of 1,000,000 corners may be placed 50 times, and the
  // 51st placement is refused.
  corners_ += count;
  if (corners_ > kMaxCorners) throw DataError("the model has more than " + std::to_string(kMaxCorners) + " corners");
  // Too few corners for one triangle or line draw nothing and are no error. Returning here also
  // keeps the primitive's material from being added.
  if (count == 0 || (mode == 4 && count < 3) || ((mode == 5 || mode == 6) && count < 3) || (mode == 1 && count < 2) ||
      ((mode == 2 || mode == 3) && count < 2)) {
    return;
  }
  auto position = [&](std::uint32_t v) {
    float p[3];
    for (int k = 0; k < 3; k++) p[k] = Component(positions, v, k);
    return Place(placement, p);
  };
  const int material = Material(primitive, who);
  std::string coordinates_name;
  const Texture* texture = MaterialTexture(primitive, coordinates_name);
  std::optional<Elements> coordinates;
  // White leaves the texture as it is; otherwise the material's base colour tints it.
  Colour factor{1, 1, 1};
  if (texture != nullptr) {
    // Without the named coordinates the optional stays empty, and the faces go without the
    // texture's colour.
    if (attributes->contains(coordinates_name)) {
      coordinates = Accessor(attributes->at(coordinates_name), who);
      const bool readable = coordinates->components == 2 &&
                            (coordinates->component == 5126 || coordinates->component == 5121 || coordinates->component == 5123);
      if (!readable || coordinates->count != positions.count) {
        notes_.Warning(who, "its texture coordinates are not one float, byte or short pair per vertex; its texture is left out");
        // Applies only when the file does not say; an explicit false is kept. Floats are not
        // affected, as Component returns them as they are.
        coordinates.reset();
      } else if (!Item("accessors", attributes->at(coordinates_name), who).contains("normalized")) {
        coordinates->normalized = true;  // as glTF's core has integer texture coordinates
      }
    }
    // MaterialTexture returned a texture, so the material and its pbrMetallicRoughness are known
    // to be there.
    const json& m = Item("materials", primitive.at("material"), who);
    const json& pbr = m.at("pbrMetallicRoughness");
    if (pbr.contains("baseColorFactor")) {
      const std::vector<float> c = Numbers(pbr, "baseColorFactor", 4, "the material of " + who);
      factor = {double(c[0]), double(c[1]), double(c[2])};
    }
  }
  if (mode == 0) {
    for (std::size_t k = 0; k < count; k++) out_.Point(position(index(k)));
    return;
  }
  if (mode <= 3) {
    for (std::size_t k = 0; k < count; k++) index(k);  // every index is checked, as for faces
    // Five corners make 2 separate lines (the odd one is dropped), a loop of 5 or a strip of 4.
    // Line takes no corners, so only the number of lines is passed on.
    const std::size_t lines = mode == 1 ? count / 2 : mode == 2 ? count : count - 1;
    for (std::size_t k = 0; k < lines; k++) out_.Line();
    return;
  }
  // Hands on up to two colours for the face: the mean of its three vertex colours, and the mean of
  // the texture under it times the factor. Either is left empty when the file gives nothing for
  // it.
  auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint32_t corners[3] = {a, b, c};
    std::vector<Point3> points;
    Colour sum{0, 0, 0};
    for (std::uint32_t v : corners) {
      points.push_back(position(v));
      if (colours) {
        for (int k = 0; k < 3; k++) sum[std::size_t(k)] += Component(*colours, v, k);
      }
    }
    std::optional<Colour> colour;
    if (colours) {
      for (double& s : sum) s /= 3;
      colour = sum;
    }
    std::optional<Colour> shown;
    if (texture != nullptr && coordinates) {
      // glTF's v runs down from the picture's top.
      std::vector<TextureCoordinate> uv;
      // Turned over so that v runs up: 0.25 in the file becomes 0.75.
      for (std::uint32_t v : corners) uv.push_back({double(Component(*coordinates, v, 0)), 1.0 - double(Component(*coordinates, v, 1))});
      Colour mean = MeanColourUnder(*texture, uv);
      for (int k = 0; k < 3; k++) mean[std::size_t(k)] *= factor[std::size_t(k)];
      shown = mean;
    }
    out_.Face(points, material, colour, shown);
  };
  if (mode == 4) {
    // Corners left over after the last whole triangle are ignored: 7 corners give 2 triangles.
    // Writing k + 2 < count avoids a subtraction that could wrap.
    for (std::size_t k = 0; k + 2 < count; k += 3) triangle(index(k), index(k + 1), index(k + 2));
  } else if (mode == 5) {
    // Every other triangle with its first two corners swapped, so all face one way.
    for (std::size_t k = 0; k + 2 < count; k++) {
      // Corners 0 to 4 give (0, 1, 2), (2, 1, 3) and (2, 3, 4). Without the swap the middle one
      // would be (1, 2, 3), wound the other way.
      if ((k + 1) % 2 == 0) triangle(index(k + 1), index(k), index(k + 2));
      else triangle(index(k), index(k + 1), index(k + 2));
    }
  } else {
    // Every triangle shares corner 0: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (std::size_t k = 0; k + 2 < count; k++) triangle(index(0), index(k + 1), index(k + 2));
  }
}

// Runs once for each node that names the mesh, and reads its primitives again with that node's
// placement. A warning about a primitive therefore comes up once per placement.
void GltfReader::Mesh(const json& index, const Matrix& placement, const std::string& who) {
  const json& mesh = Item("meshes", index, who);
  const std::string name = "mesh " + std::to_string(index.get<std::uint64_t>());
  const auto primitives = mesh.find("primitives");
  if (primitives == mesh.end() || !primitives->is_array()) throw DataError(name + " has no primitives");
  for (std::size_t p = 0; p < primitives->size(); p++) {
    Primitive((*primitives)[p], placement, name + " primitive " + std::to_string(p));
  }
}

SourceMesh GltfReader::Read(std::span<const std::uint8_t> bytes) {
  std::span<const std::uint8_t> text = bytes;
  // The size is checked first because U32 reads four bytes. Input without the magic number is
  // taken as JSON from its first byte, whatever the file's name.
  if (bytes.size() >= 4 && U32(bytes, 0) == kGlbMagic) text = SplitGlb(bytes);
  try {
    doc_ = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The library's text opens with its own label in brackets, such as
    // "[json.exception.parse_error.101] "; the message keeps only what follows it.
    std::string why = e.what();
    const auto bracket = why.find("] ");
    if (why.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) why = why.substr(bracket + 2);
    throw DataError("the glTF file is not valid JSON: " + why);
  }
  if (!doc_.is_object()) throw DataError("the glTF file's JSON is not an object");
  // A file without an asset or a version is let through. A version that is there must be text
  // starting with "2", so "2.0" passes and the number 2 does not.
  const auto asset = doc_.find("asset");
  if (asset != doc_.end() && asset->is_object() && asset->contains("version")) {
    const json& v = asset->at("version");
    const std::string version = v.is_string() ? v.get<std::string>() : "";
    if (version.rfind("2", 0) != 0) throw DataError("the file is glTF version '" + version + "'; the tool reads version 2");
  }
  const auto required = doc_.find("extensionsRequired");
  if (required != doc_.end() && required->is_array()) {
    // Refuses the file before any node is read; Primitive has a check of its own for files that
    // use the extension without listing it as required.
    for (const json& name : *required) {
      const std::string n = name.is_string() ? name.get<std::string>() : "";
      if (n == "KHR_draco_mesh_compression") {
        throw DataError("the file needs the glTF extension " + n + ", which the tool does not read");
      }
    }
  }

  // The scene: the file's default, else its first, else every node that is no node's child.
  // Meshes no node of it places are not part of the model, as the library has it.
  const auto nodes_it = doc_.find("nodes");
  const std::size_t node_count = nodes_it != doc_.end() && nodes_it->is_array() ? nodes_it->size() : 0;
  // Copies of the indexes as the file has them; they are checked by Item when the walk reaches
  // them.
  std::vector<json> roots;
  const auto scenes = doc_.find("scenes");
  if (doc_.contains("scene") || (scenes != doc_.end() && scenes->is_array() && !scenes->empty())) {
    const json& scene = Item("scenes", doc_.contains("scene") ? doc_.at("scene") : json(0), "the file");
    if (scene.contains("nodes")) {
      if (!scene.at("nodes").is_array()) throw DataError("a scene's nodes are not a list");
      for (const json& n : scene.at("nodes")) roots.push_back(n);
    }
  } else {
    std::vector<bool> child(node_count, false);
    for (std::size_t i = 0; i < node_count; i++) {
      const json& node = (*nodes_it)[i];
      if (!node.is_object() || !node.contains("children") || !node.at("children").is_array()) continue;
      for (const json& c : node.at("children")) {
        // Indexes that are out of range or not numbers are passed over here and refused later if
        // the walk comes to them.
        if (c.is_number_unsigned() && c.get<std::uint64_t>() < node_count) child[c.get<std::size_t>()] = true;
      }
    }
    for (std::size_t i = 0; i < node_count; i++) {
      if (!child[i]) roots.push_back(json(i));
    }
  }

  // Depth first, each node's meshes before its children; a node reached twice (a loop,
  // or a node with two parents) is refused.
  std::vector<bool> placed(node_count, false);
  std::vector<std::pair<json, Matrix>> stack;
  // Pushed in reverse, so that the first root is on top of the stack and comes off first. With
  // roots 0 and 3, and nodes 1 and 2 as the children of 0, the order is 0, 1, 2, 3.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, Matrix{});
  while (!stack.empty()) {
    // A copy, not a reference, because pop_back destroys the entry.
    auto [index, parent] = stack.back();
    stack.pop_back();
    // Checks the index against the node list, so the uses of placed[i] below stay in range.
    const json& node = Item("nodes", index, "a scene");
    const std::size_t i = index.get<std::size_t>();
    const std::string who = "node " + std::to_string(i);
    // Makes the walk end: each node is expanded at most once, so a loop of children is caught when
    // it comes back to a node already placed.
    if (placed[i]) throw DataError(who + " is placed twice; a glTF file's nodes form trees");
    placed[i] = true;
    // Parent first, so that the node's own placement applies to the points before its parent's
    // does.
    const Matrix placement = Product(parent, Local(node, who));
    if (node.contains("mesh")) {
      Mesh(node.at("mesh"), placement, who);
    }
    if (node.contains("children")) {
      const json& children = node.at("children");
      if (!children.is_array()) throw DataError(who + "'s children are not a list");
      for (auto c = children.rbegin(); c != children.rend(); ++c) stack.emplace_back(*c, placement);
    }
  }
  // Reached only when the whole walk went through; an error before this leaves no partial model.
  return out_.Finish(notes_);
}

}  // namespace

SourceMesh ReadGltfModel(std::span<const std::uint8_t> bytes, const CompanionFiles& companions, Findings& notes,
                         const PictureDecoder& decode) {
  // A new reader for each call, so nothing is carried from one file to the next.
  GltfReader reader(companions, notes, decode);
  try {
    // A DataError passes through unchanged. The handler below takes what the JSON library throws
    // outside Read's own handler for parse errors, such as at() on a missing member, and turns it
    // into a DataError, so that callers need not know the library.
    return reader.Read(bytes);
  } catch (const json::exception& e) {
    // A member of the wrong kind where the reader looked for another.
    std::string why = e.what();
    const auto bracket = why.find("] ");
    if (why.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) why = why.substr(bracket + 2);
    throw DataError("the glTF file is malformed: " + why);
  }
}

}  // namespace rdata
