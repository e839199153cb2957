// Wavefront OBJ models and their MTL material files, read as the import library reads them
// (its numbers, its order of faces by object and mesh, its material rules), with the faults
// it has in odd files (a dropped vertex, shifted vertex colours) made into the sound result
// or a clear message.
#include <cmath>
#include <cctype>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "tools/retrace-data/model_assembly.h"
#include "tools/retrace-data/model_readers.h"
#include "tools/retrace-data/texture_colour.h"

namespace rdata {

namespace {

// Materials the reader treats as no material: a file's stand-in and Blender's "None".
bool NoMaterial(const std::string& name) { return name.empty() || name == "None" || name == "DefaultMaterial"; }

// A number as the import library reads one, so that a model gives the very same
// coordinates: the whole part and up to 15 digits of fraction each exact in double, added
// in float, then scaled by a float power of ten. A comma may stand for the point. Trailing
// characters are ignored; nullopt when the text does not start with a number.
std::optional<float> ParseNumber(std::string_view text) {
  std::size_t at = 0;
  auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  auto is = [&](std::size_t i, char c) { return i < text.size() && text[i] == c; };
  const bool negative = is(0, '-');
  if (negative || is(0, '+')) at++;
  auto word = [&](const char* w) {
    const std::size_t n = std::strlen(w);
    if (text.size() - at < n) return false;
    for (std::size_t i = 0; i < n; i++) {
      if (std::tolower(static_cast<unsigned char>(text[at + i])) != w[i]) return false;
    }
    return true;
  };
  if (word("nan")) return std::numeric_limits<float>::quiet_NaN();
  if (word("inf")) return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  const bool point_first = (is(at, '.') || is(at, ',')) && digit(at + 1);
  if (!digit(at) && !point_first) return std::nullopt;
  // Whole digits as an unsigned 64-bit count (the library gives up on overflow with 0).
  auto digits = [&](unsigned limit, unsigned& read) {
    std::uint64_t value = 0;
    read = 0;
    bool overflow = false;
    while (digit(at)) {
      if (limit != 0 && read == limit) {
        at++;
        continue;
      }
      const std::uint64_t next = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
      if (next < value) overflow = true;
      value = next;
      read++;
      at++;
    }
    return overflow ? std::uint64_t{0} : value;
  };
  static constexpr double kFraction[16] = {0.0,    1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                           1e-8,   1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  float f = 0;
  unsigned read = 0;
  if (!point_first) f = static_cast<float>(digits(0, read));
  if ((is(at, '.') || is(at, ',')) && digit(at + 1)) {
    at++;
    const double fraction = static_cast<double>(digits(15, read)) * kFraction[read];
    f += static_cast<float>(fraction);
  } else if (is(at, '.')) {
    at++;
  }
  if (is(at, 'e') || is(at, 'E')) {
    at++;
    const bool down = is(at, '-');
    if (down || is(at, '+')) at++;
    if (digit(at)) {
      float exponent = static_cast<float>(digits(0, read));
      if (down) exponent = -exponent;
      f *= std::pow(10.0f, exponent);
    }
  }
  return negative ? -f : f;
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The words of a statement, up to a comment.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos || line[at] == '#') break;
    std::size_t end = line.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

struct Statement {
  int line = 0;  // the file's line where it starts
  std::string text;
};

// The file's statements: lines split at LF, CRLF or CR, a UTF-8 byte order mark dropped,
// and lines that end in a backslash joined to the next.
std::vector<Statement> Statements(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Statement> out;
  int line = 1;
  bool joining = false;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(at, end - at);
    const bool continued = !content.empty() && content.back() == '\\';
    if (continued) content.remove_suffix(1);
    if (joining) {
      out.back().text += content;
    } else {
      out.push_back({line, std::string(content)});
    }
    joining = continued;
    if (end == text.size()) break;
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    line++;
  }
  return out;
}

// One material of the model, as its material files define it or a usemtl names it.
struct KnownMaterial {
  std::optional<Colour> colour;
  std::string texture;  // its map_Kd picture's name, or empty
};

// One f, l or p statement.
struct ObjElement {
  enum class Kind { kPolygon, kLine, kPoints };
  Kind kind = Kind::kPolygon;
  int line = 0;
  std::vector<long long> vertices;  // 0-based; out of range when the file has no such vertex
  std::vector<long long> written;   // as the file writes them, for messages
  std::vector<long long> texcoords; // 0-based vt of each corner, or -1 when it has none
  long long vertices_before = 0;    // the vertices given before it, that relative numbers count back through
  std::string material;             // the usemtl in force
};

// The import library keeps faces in meshes (one per material run) within objects (o and g
// statements) and gives them object by object; an o that names an earlier object goes on
// in the mesh at hand. Its order of faces is kept here by doing the same.
struct ObjMesh {
  bool material_set = false;
  std::string material;
  std::vector<ObjElement> elements;
};

struct ObjObject {
  std::string name;
  std::vector<std::size_t> meshes;
};

class ObjReader {
 public:
  ObjReader(const CompanionFiles& companions, Findings& notes, const PictureDecoder& decode)
      : companions_(companions), notes_(notes), decode_(decode) {}
  SourceMesh Read(std::span<const std::uint8_t> bytes);

 private:
  void Vertex(const Statement& s, const std::vector<std::string_view>& words);
  void Element(const Statement& s, const std::vector<std::string_view>& words);
  void UseMaterial(const std::string& name);
  void MaterialLibrary(const Statement& s, const std::string& name);
  void ReadMtl(std::span<const std::uint8_t> bytes);
  void NewMesh();
  void NewObject(const std::string& name);
  SourceMesh Assemble();

  const Texture* TextureNamed(const std::string& name);

  const CompanionFiles& companions_;
  Findings& notes_;
  const PictureDecoder& decode_;
  std::map<std::string, std::optional<Texture>> textures_;
  std::vector<TextureCoordinate> texcoords_;
  std::vector<Point3> positions_;
  std::vector<int> position_lines_;  // the line of each vertex, for messages
  std::vector<std::optional<Colour>> colours_;
  std::vector<ObjObject> objects_;
  std::vector<ObjMesh> meshes_;
  std::optional<std::size_t> object_;
  std::optional<std::size_t> mesh_;
  std::optional<std::string> library_current_;  // the import library's current material
  std::string material_;                        // the material of the faces that follow
  std::string group_;
  std::map<std::string, KnownMaterial> known_;
  std::set<std::string> missing_told_;
  bool library_seen_ = false;
};

void ObjReader::NewMesh() {
  meshes_.emplace_back();
  mesh_ = meshes_.size() - 1;
  if (object_) objects_[*object_].meshes.push_back(*mesh_);
}

void ObjReader::NewObject(const std::string& name) {
  objects_.push_back({name, {}});
  object_ = objects_.size() - 1;
  NewMesh();
  if (library_current_) {
    meshes_[*mesh_].material_set = true;
    meshes_[*mesh_].material = *library_current_;
  }
}

void ObjReader::Vertex(const Statement& s, const std::vector<std::string_view>& words) {
  std::vector<float> n;
  for (std::size_t i = 1; i < words.size(); i++) {
    const auto value = ParseNumber(words[i]);
    if (!value) break;
    n.push_back(*value);
  }
  const std::string where = "line " + std::to_string(s.line);
  if (n.size() == 4) {
    // The fourth number weights the control points of rational curves and surfaces; a
    // polygon's corner is where x y z say.
    positions_.push_back({double(n[0]), double(n[1]), double(n[2])});
    colours_.emplace_back();
  } else if (n.size() == 3 || n.size() == 6) {
    positions_.push_back({double(n[0]), double(n[1]), double(n[2])});
    if (n.size() == 6) {
      colours_.push_back(Colour{double(n[3]), double(n[4]), double(n[5])});
    } else {
      colours_.emplace_back();
    }
  } else {
    throw DataError(where + ": a vertex takes 3 numbers (x y z), 4 (and a weight) or 6 (and red green blue), not " +
                    std::to_string(n.size()));
  }
  position_lines_.push_back(s.line);
}

void ObjReader::Element(const Statement& s, const std::vector<std::string_view>& words) {
  ObjElement e;
  e.kind = words[0] == "f" ? ObjElement::Kind::kPolygon : words[0] == "l" ? ObjElement::Kind::kLine : ObjElement::Kind::kPoints;
  e.line = s.line;
  e.material = material_;
  e.vertices_before = static_cast<long long>(positions_.size());
  for (std::size_t i = 1; i < words.size(); i++) {
    const std::string_view number = words[i].substr(0, words[i].find('/'));
    long long value = 0;
    std::size_t at = number.size() > 0 && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    bool valid = at < number.size();
    for (; at < number.size() && valid; at++) {
      if (number[at] < '0' || number[at] > '9') valid = false;
      else if (value < 1'000'000'000'000LL) value = value * 10 + (number[at] - '0');
    }
    if (!valid || value == 0) {
      throw DataError("line " + std::to_string(s.line) + ": '" + std::string(words[i]) + "' is not a vertex number");
    }
    if (number[0] == '-') value = -value;
    e.written.push_back(value);
    // The texture coordinate after the first '/', counted as vertices are.
    long long texcoord = -1;
    if (const auto slash = words[i].find('/'); slash != std::string_view::npos) {
      const std::string_view t = words[i].substr(slash + 1, words[i].find('/', slash + 1) - slash - 1);
      long long n = 0;
      bool ok = !t.empty();
      const std::size_t from = !t.empty() && t[0] == '-' ? 1 : 0;
      ok = ok && from < t.size();
      for (std::size_t k = from; k < t.size() && ok; k++) {
        if (t[k] < '0' || t[k] > '9') ok = false;
        else if (n < 1'000'000'000'000LL) n = n * 10 + (t[k] - '0');
      }
      if (ok && n != 0) texcoord = from == 1 ? static_cast<long long>(texcoords_.size()) - n : n - 1;
    }
    e.texcoords.push_back(texcoord);
    // Relative numbers count back from the vertices given so far.
    e.vertices.push_back(value > 0 ? value - 1 : static_cast<long long>(positions_.size()) + value);
  }
  if (e.vertices.empty()) return;  // an empty statement, as the library ignores it
  if (!object_) NewObject("defaultobject");
  meshes_[*mesh_].elements.push_back(std::move(e));
}

void ObjReader::UseMaterial(const std::string& name) {
  if (name.empty()) return;
  material_ = name;
  if (library_current_ == name) return;
  // A material no file defined (yet): known by its name alone, so it has no colour.
  known_.emplace(name, KnownMaterial{});
  library_current_ = name;
  if (!mesh_ || (meshes_[*mesh_].material_set && meshes_[*mesh_].material != name && !meshes_[*mesh_].elements.empty())) NewMesh();
  meshes_[*mesh_].material_set = true;
  meshes_[*mesh_].material = name;
}

void ObjReader::MaterialLibrary(const Statement& s, const std::string& name) {
  if (name.empty()) return;
  // One file whose name holds spaces, else one file per word, each read if it is at hand.
  std::vector<std::string> names{name};
  auto whole = Companion(companions_, name);
  if (!whole && name.find_first_of(" \t") != std::string::npos) {
    names.clear();
    for (std::string_view word : Words(name)) names.emplace_back(word);
  }
  for (const std::string& one : names) {
    auto bytes = names.size() == 1 ? std::move(whole) : Companion(companions_, one);
    if (bytes) {
      ReadMtl(*bytes);
      continue;
    }
    const std::string plain = PlainFileName(one);
    if (missing_told_.insert(plain).second) {
      notes_.Warning("line " + std::to_string(s.line), "material file '" + plain + "' cannot be read, so its colours are unknown");
    }
  }
}

void ObjReader::ReadMtl(std::span<const std::uint8_t> bytes) {
  std::optional<std::string> current;
  for (const Statement& s : Statements(bytes)) {
    const std::vector<std::string_view> words = Words(s.text);
    if (words.empty()) continue;
    if (words[0] == "newmtl") {
      std::string name(Trim(std::string_view(s.text).substr(s.text.find("newmtl") + 6)));
      if (name.empty()) name = "DefaultMaterial";
      if (known_.count(name) == 0) {
        // The library's default colour of a material that gives none.
        known_[name].colour = Colour{double(0.6f), double(0.6f), double(0.6f)};
        if (mesh_) {
          meshes_[*mesh_].material_set = true;
          meshes_[*mesh_].material = name;
        }
      }
      library_current_ = name;
      current = name;
    } else if ((words[0] == "map_Kd" || words[0] == "map_kd") && current && words.size() >= 2) {
      // Options (-s 1 1 1, -bm 0.5...) come first; the picture's name is the last word.
      known_[*current].texture = std::string(words.back());
    } else if ((words[0] == "Kd" || words[0] == "kd") && current) {
      std::vector<float> n;
      for (std::size_t i = 1; i < words.size() && n.size() < 3; i++) {
        const auto value = ParseNumber(words[i]);
        if (!value) break;
        n.push_back(*value);
      }
      auto& colour = known_[*current].colour;
      if (!colour) continue;  // named before it was defined: the library keeps it colourless
      if (n.size() == 1) colour = Colour{double(n[0]), double(n[0]), double(n[0])};
      if (n.size() == 3) colour = Colour{double(n[0]), double(n[1]), double(n[2])};
    }
  }
}

SourceMesh ObjReader::Read(std::span<const std::uint8_t> bytes) {
  for (const Statement& s : Statements(bytes)) {
    const std::vector<std::string_view> words = Words(s.text);
    if (words.empty()) continue;
    const std::string_view key = words[0];
    const std::string rest(Trim(std::string_view(s.text).substr(s.text.find(key) + key.size())));
    const std::string_view rest_view(rest);
    if (key == "v") {
      Vertex(s, words);
    } else if (key == "vt") {
      const auto u = words.size() > 1 ? ParseNumber(words[1]) : std::nullopt;
      const auto v = words.size() > 2 ? ParseNumber(words[2]) : std::nullopt;
      texcoords_.push_back({u ? double(*u) : 0.0, v ? double(*v) : 0.0});
    } else if (key == "f" || key == "l" || key == "p") {
      Element(s, words);
    } else if (key == "usemtl") {
      UseMaterial(std::string(Trim(rest_view.substr(0, rest_view.find('#')))));
    } else if (key == "mtllib") {
      MaterialLibrary(s, std::string(Trim(rest_view.substr(0, rest_view.find('#')))));
      // Faces after the first material library and before any usemtl have no material
      // (the library would give them the file's last one).
      if (!library_seen_) {
        library_seen_ = true;
        UseMaterial("None");
      }
    } else if (key == "o") {
      if (words.size() < 2) continue;
      const std::string name(words[1]);
      object_.reset();
      for (std::size_t i = 0; i < objects_.size(); i++) {
        if (objects_[i].name == name) {
          object_ = i;
          break;
        }
      }
      if (!object_) NewObject(name);
    } else if (key == "g") {
      if (rest != group_) {
        NewObject(rest);
        group_ = rest;
      }
    }
  }
  return Assemble();
}

const Texture* ObjReader::TextureNamed(const std::string& name) {
  auto held = textures_.find(name);
  if (held == textures_.end()) {
    std::optional<Texture> texture;
    auto bytes = Companion(companions_, name);
    if (!bytes) {
      notes_.Warning("", "texture '" + PlainFileName(name) + "' cannot be read, so its faces take their material's colour");
    } else {
      try {
        texture = TextureOf(decode_(*bytes));
      } catch (const DataError& e) {
        notes_.Warning("", "texture '" + PlainFileName(name) + "' cannot be decoded (" + e.what() + "), so its faces take their material's colour");
      }
    }
    held = textures_.emplace(name, std::move(texture)).first;
  }
  return held->second ? &*held->second : nullptr;
}

SourceMesh ObjReader::Assemble() {
  // Vertex colours count only when every vertex has one: those of some vertices alone
  // cannot be told apart from the others' absence.
  std::size_t coloured = 0;
  for (const auto& c : colours_) coloured += c ? 1 : 0;
  const bool colours = coloured != 0 && coloured == colours_.size();
  if (coloured != 0 && !colours) notes_.Warning("", "only some vertices have colours, so the vertex colours are left out");

  MeshAssembly out;
  auto material = [&](const std::string& name) {
    if (NoMaterial(name)) return -1;
    SourceMaterial m{name, std::nullopt};
    const auto it = known_.find(name);
    if (it != known_.end()) m.colour = it->second.colour;  // defined in a material file that was read
    return out.Material(name, m);
  };
  const long long count = static_cast<long long>(positions_.size());
  for (const ObjObject& object : objects_) {
    for (std::size_t index : object.meshes) {
      for (const ObjElement& e : meshes_[index].elements) {
        for (std::size_t k = 0; k < e.vertices.size(); k++) {
          const std::string where = "line " + std::to_string(e.line) + ": corner " + std::to_string(k + 1) + " of the " +
                                    (e.kind == ObjElement::Kind::kPolygon ? "face" : e.kind == ObjElement::Kind::kLine ? "line" : "points");
          if (e.written[k] < 0 && e.vertices[k] < 0) {
            throw DataError(where + " is vertex " + std::to_string(e.written[k]) + ", which counts back past the first vertex (" +
                            std::to_string(e.vertices_before) + " are given before this line)");
          }
          if (e.vertices[k] < 0 || e.vertices[k] >= count) {
            throw DataError(where + " is vertex " + std::to_string(e.written[k]) + ", and the file has " + std::to_string(count) +
                            " vertices");
          }
          const std::size_t v = static_cast<std::size_t>(e.vertices[k]);
          for (int c = 0; c < 3; c++) {
            if (std::isfinite(positions_[v][c])) continue;
            throw DataError(where + " is the vertex of line " + std::to_string(position_lines_[v]) + ", whose " + "xyz"[c] +
                            " is " + (std::isnan(positions_[v][c]) ? "NaN (not a number)" : "infinite"));
          }
        }
        const int m = material(e.material);
        if (e.kind == ObjElement::Kind::kPoints) {
          for (long long v : e.vertices) out.Point(positions_[static_cast<std::size_t>(v)]);
        } else if (e.kind == ObjElement::Kind::kLine) {
          for (std::size_t k = 1; k < e.vertices.size(); k++) out.Line();
        } else if (e.vertices.size() == 1) {
          out.Point(positions_[static_cast<std::size_t>(e.vertices[0])]);
        } else if (e.vertices.size() == 2) {
          out.Line();
        } else {
          std::vector<Point3> corners;
          Colour sum{0, 0, 0};
          for (long long v : e.vertices) {
            corners.push_back(positions_[static_cast<std::size_t>(v)]);
            if (colours) {
              for (int c = 0; c < 3; c++) sum[c] += (*colours_[static_cast<std::size_t>(v)])[c];
            }
          }
          std::optional<Colour> colour;
          if (colours) {
            for (double& c : sum) c /= static_cast<double>(e.vertices.size());
            colour = sum;
          }
          // The texture under the face, when its material has one and every corner its
          // texture coordinate.
          std::optional<Colour> shown;
          const auto known = known_.find(e.material);
          if (decode_ && known != known_.end() && !known->second.texture.empty()) {
            std::vector<TextureCoordinate> uv;
            for (long long t : e.texcoords) {
              if (t < 0 || t >= static_cast<long long>(texcoords_.size())) break;
              uv.push_back(texcoords_[static_cast<std::size_t>(t)]);
            }
            if (uv.size() == e.vertices.size()) {
              if (const Texture* texture = TextureNamed(known->second.texture)) shown = MeanColourUnder(*texture, uv);
            }
          }
          out.Face(corners, m, colour, shown);
        }
      }
    }
  }
  return out.Finish(notes_);
}

}  // namespace

SourceMesh ReadObjModel(std::span<const std::uint8_t> bytes, const CompanionFiles& companions, Findings& notes,
                        const PictureDecoder& decode) {
  ObjReader reader(companions, notes, decode);
  return reader.Read(bytes);
}

}  // namespace rdata
