#include "tools/retrace-data/model_import.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include <assimp/DefaultLogger.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/image_decode.h"
#include "tools/retrace-data/texture_colour.h"
#include "tools/retrace-data/model_assembly.h"
#include "tools/retrace-data/model_readers.h"
#include "tools/retrace-data/own_model_import.h"
#include "tools/retrace-data/printable.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

// Puts "usemtl None" on the line after the first mtllib statement.
void NameNoMaterial(std::vector<std::uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t first = text.find_first_not_of(" \t", at);
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (first != std::string::npos && text.compare(first, 7, "mtllib ") == 0) {
      const std::string none = "\nusemtl None\n";
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(end), none.begin(), none.end());
      return;
    }
    at = end + 1;
  }
}

// Hands the importer whole files read here, by plain file name only, and remembers the
// files it asked for and could not have (an OBJ's missing material file). A model may
// name other files (materials, buffers, textures); only those in the model's own folder
// or below it are given, so that a model cannot pull another file's bytes into its
// geometry.
class FileSystem : public Assimp::IOSystem {
 public:
  explicit FileSystem(fs::path model) : model_(std::move(model)) {
    std::error_code ec;
    folder_ = fs::weakly_canonical(fs::absolute(model_, ec).parent_path(), ec);
  }
  bool Exists(const char* file) const override {
    std::error_code ec;
    const bool exists = Allowed(file) && fs::is_regular_file(file, ec);
    if (!exists) missing_.push_back(file);
    return exists;
  }
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override {
    if (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr || !Allowed(file)) return nullptr;
    std::vector<std::uint8_t> bytes;
    try {
      bytes = ReadWholeFile(file);
    } catch (const DataError&) {
      missing_.push_back(file);
      return nullptr;
    }
    // Text formats' readers take a UTF-8 byte order mark (Notepad writes one) for the
    // first word of the file.
    const std::string ext = LowerExtension(file);
    if ((ext == ".obj" || ext == ".mtl") && bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
      bytes.erase(bytes.begin(), bytes.begin() + 3);
    }
    // The OBJ reader gives faces before the first usemtl the last material of the
    // material file; named after it as Blender names no material, they have none.
    if (ext == ".obj" && fs::path(file) == model_) NameNoMaterial(bytes);
    auto* copy = new std::uint8_t[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return new Assimp::MemoryIOStream(copy, bytes.size(), true);
  }
  void Close(Assimp::IOStream* stream) override { delete stream; }
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  bool Allowed(const char* file) const {
    std::error_code ec;
    const fs::path path = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec) return false;
    const auto [end, rest] = std::mismatch(folder_.begin(), folder_.end(), path.begin(), path.end());
    return end == folder_.end();
  }

  fs::path model_;
  fs::path folder_;
  mutable std::vector<std::string> missing_;
};

// The importer's own complaints, kept while one file is read.
class Complaints : public Assimp::LogStream {
 public:
  void write(const char* message) override { lines.emplace_back(message); }
  std::vector<std::string> lines;
};

// The library's logger owns the stream it writes to and deletes it when it goes.
class LoggerScope {
 public:
  explicit LoggerScope(std::vector<std::string>& kept) : kept_(kept), sink_(new Complaints) {
    Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
    Assimp::DefaultLogger::get()->attachStream(sink_, Assimp::Logger::Err | Assimp::Logger::Warn);
  }
  ~LoggerScope() {
    kept_ = sink_->lines;
    Assimp::DefaultLogger::kill();
  }
  LoggerScope(const LoggerScope&) = delete;
  LoggerScope& operator=(const LoggerScope&) = delete;

 private:
  std::vector<std::string>& kept_;
  Complaints* sink_;
};

struct Loaded {
  std::unique_ptr<Assimp::Importer> importer;
  const aiScene* scene = nullptr;
  std::vector<std::string> missing;
  std::vector<std::string> complaints;
};

Loaded Load(const fs::path& path) {
  Loaded loaded;
  loaded.importer = std::make_unique<Assimp::Importer>();
  auto* files = new FileSystem(path);  // the importer owns it
  loaded.importer->SetIOHandler(files);
  {
    LoggerScope scope(loaded.complaints);
    loaded.scene = loaded.importer->ReadFile(path.string(), 0);
  }
  loaded.missing = files->missing();
  if (loaded.scene == nullptr) {
    // The library tries every reader it has on a file of a format it does not know, and
    // says what the last one found: name the format instead.
    std::string known;
    loaded.importer->GetExtensionList(known);
    const std::string ext = LowerExtension(path);
    const bool library_reads = !ext.empty() && ext != ".step" && ext != ".stp" &&  // it reads only IFC's kind of STEP
                               (";" + known + ";").find(";*" + ext + ";") != std::string::npos;
    if (!library_reads) {
      const std::string what =
          ext.empty() ? std::string("files without an extension") : std::string("'").append(Printable(ext, 20)).append("' files");
      throw DataError("cannot read the model: " + what + " are not of a model format the tool reads; it reads " +
                      FormatNames(FileKind::kModel) + " and the other formats of the import library");
    }
    // The library's reason may quote the file's bytes, which are not text in a binary
    // file (it shows them as '?', or as they are): the quote ends where they start, and a
    // long one is cut.
    std::string why = Printable(loaded.importer->GetErrorString());
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    if (const std::size_t bytes = why.find("??"); bytes != std::string::npos) why = why.substr(0, bytes) + "... (bytes that are not text)";
    throw DataError("cannot read the model: " + (why.empty() ? std::string("not a model format the tool knows") : Printable(why, 120)));
  }
  return loaded;
}

// The line of an OBJ file that names `file` in a mtllib statement, or 0.
int MtllibLine(const fs::path& obj, const std::string& file) {
  const std::string name = fs::path(file).filename().string();
  const std::string text = ReadTextFile(obj);
  int line = 1;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string content = text.substr(start, end - start);
    if (content.find("mtllib") != std::string::npos && content.find(name) != std::string::npos) return line;
    start = end + 1;
    line++;
  }
  return 0;
}

aiMatrix4x4 Product(const aiMatrix4x4& a, const aiMatrix4x4& b) {
  aiMatrix4x4 r = a;
  r *= b;
  return r;
}

// Every (mesh, placement) of the scene, depth first from the root, in the file's order.
void CollectMeshes(const aiNode* node, const aiMatrix4x4& parent, std::vector<std::pair<unsigned, aiMatrix4x4>>& out) {
  const aiMatrix4x4 placement = Product(parent, node->mTransformation);
  for (unsigned i = 0; i < node->mNumMeshes; i++) out.emplace_back(node->mMeshes[i], placement);
  for (unsigned i = 0; i < node->mNumChildren; i++) CollectMeshes(node->mChildren[i], placement, out);
}

std::vector<std::pair<unsigned, aiMatrix4x4>> MeshesInOrder(const aiScene* scene) {
  std::vector<std::pair<unsigned, aiMatrix4x4>> meshes;
  if (scene->mRootNode != nullptr) CollectMeshes(scene->mRootNode, aiMatrix4x4(), meshes);
  if (meshes.empty()) {
    for (unsigned i = 0; i < scene->mNumMeshes; i++) meshes.emplace_back(i, aiMatrix4x4());
  }
  return meshes;
}

Point3 Place(const aiMatrix4x4& m, const aiVector3D& v) {
  const aiVector3D p = m * v;
  return {double(p.x), double(p.y), double(p.z)};
}

// A material's name and colour; stand-ins (a file's default, Blender's "None") have neither.
SourceMaterial Material(const aiMaterial* material, const std::set<std::string>& colourless) {
  SourceMaterial out;
  aiString name;
  if (material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.name = name.C_Str();
  if (out.name.empty() || out.name == AI_DEFAULT_MATERIAL_NAME || out.name == "None") return {};
  if (colourless.count(out.name) != 0) return out;
  aiColor4D base;
  aiColor3D diffuse;
  if (material->Get(AI_MATKEY_BASE_COLOR, base) == AI_SUCCESS) {
    out.colour = Colour{base.r, base.g, base.b};
  } else if (material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS) {
    out.colour = Colour{diffuse.r, diffuse.g, diffuse.b};
  }
  return out;
}

// The picture of a material's base or diffuse colour: one the file holds, or a file of that
// plain name beside the model. nullopt (with a note) when it has one that cannot be read.
std::optional<Texture> MaterialTexture(const aiScene* scene, const aiMaterial* material, const fs::path& model, Findings& notes) {
  aiString name;
  if (material->GetTexture(aiTextureType_BASE_COLOR, 0, &name) != AI_SUCCESS &&
      material->GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS) {
    return std::nullopt;
  }
  const std::string file = name.C_Str();
  // The library's readers give a textured mesh without a picture a name of their own
  // ("$texture_dummy.bmp"), which no file has: such a mesh takes its material's colour.
  if (file.empty() || file[0] == '$') return std::nullopt;
  try {
    if (const aiTexture* held = scene->GetEmbeddedTexture(file.c_str())) {
      if (held->mHeight == 0) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(held->pcData);
        return TextureOf(DecodeImage(std::span<const std::uint8_t>(bytes, held->mWidth)));
      }
      Texture t{static_cast<int>(held->mWidth), static_cast<int>(held->mHeight), {}};
      for (std::size_t i = 0; i < std::size_t(held->mWidth) * held->mHeight; i++) {
        t.rgb.insert(t.rgb.end(), {held->pcData[i].r, held->pcData[i].g, held->pcData[i].b});
      }
      return t;
    }
    const auto slash = file.find_last_of("/\\");
    const std::string plain = slash == std::string::npos ? file : file.substr(slash + 1);
    const fs::path beside = model.parent_path() / plain;
    std::error_code ec;
    if (plain.empty() || plain == "." || plain == ".." || !fs::is_regular_file(beside, ec)) {
      throw DataError("no file '" + Printable(plain, 120) + "' beside the model");
    }
    return TextureOf(DecodeImage(ReadWholeFile(beside)));
  } catch (const DataError& e) {
    notes.Warning("", "texture '" + Printable(file, 120) + "' cannot be read (" + e.what() + "), so its faces take their material's colour");
    return std::nullopt;
  }
}

// Material files an OBJ names and the reader could not have, each noted once with its
// mtllib line; true when there was one (the colours are then unknown).
bool NoteMissingMaterialFiles(const fs::path& obj, const std::vector<std::string>& missing, Findings& notes) {
  bool any = false;
  std::set<std::string> told;
  for (const std::string& file : missing) {
    if (LowerExtension(file) != ".mtl" || !told.insert(fs::path(file).filename().string()).second) continue;
    // The reader also looks for a material file named as the model; only those the
    // model names are missed.
    const int line = MtllibLine(obj, file);
    if (line == 0) continue;
    notes.Warning("line " + std::to_string(line),
                  "material file '" + Printable(fs::path(file).filename().string()) + "' cannot be read, so its colours are unknown");
    any = true;
  }
  return any;
}

// Materials the file names but does not define, as the importer complains of them: they
// have a name and no colour.
std::set<std::string> UndefinedMaterials(const std::vector<std::string>& complaints) {
  std::set<std::string> names;
  const std::string unknown = "failed to locate material ";
  for (const std::string& c : complaints) {
    const auto at = c.find(unknown);
    if (at == std::string::npos) continue;
    const std::string name = c.substr(at + unknown.size());
    names.insert(name.substr(0, name.find(", creating")));
  }
  return names;
}

// The scene's meshes into one SourceMesh, as the own readers build theirs.
class SceneMesh {
 public:
  SceneMesh(const aiScene* scene, fs::path path, Findings& notes) : scene_(scene), path_(std::move(path)), notes_(notes) {}
  bool colours_unknown = false;
  std::set<std::string> undefined;

  void Add(const aiMesh& m, const aiMatrix4x4& placement) {
    const Texture* texture = m.HasTextureCoords(0) ? TextureOf(m.mMaterialIndex) : nullptr;
    const int material = MaterialOf(m.mMaterialIndex);
    for (unsigned f = 0; f < m.mNumFaces; f++) {
      const aiFace& face = m.mFaces[f];
      std::vector<Point3> corners;
      std::vector<TextureCoordinate> uv;
      Colour sum{0, 0, 0};
      for (unsigned k = 0; k < face.mNumIndices; k++) {
        const unsigned v = face.mIndices[k];
        if (v >= m.mNumVertices) {
          throw DataError("face " + std::to_string(faces_ + 1) + ": corner " + std::to_string(k + 1) + " is vertex " + std::to_string(v) +
                          ", and its mesh has " + std::to_string(m.mNumVertices) + " vertices");
        }
        corners.push_back(Place(placement, m.mVertices[v]));
        if (m.HasVertexColors(0)) {
          for (int c = 0; c < 3; c++) sum[c] += m.mColors[0][v][c];
        }
        if (texture != nullptr) uv.push_back({double(m.mTextureCoords[0][v].x), double(m.mTextureCoords[0][v].y)});
      }
      if (corners.size() == 1) {
        assembly_.Point(corners[0]);
        continue;
      }
      faces_++;
      if (corners.size() == 2) {
        assembly_.Line();
        continue;
      }
      std::optional<Colour> colour;
      if (m.HasVertexColors(0)) {
        for (double& c : sum) c /= static_cast<double>(corners.size());
        colour = sum;
      }
      std::optional<Colour> under;
      if (texture != nullptr) under = MeanColourUnder(*texture, uv);
      assembly_.Face(corners, material, colour, under);
    }
  }
  SourceMesh Finish() { return assembly_.Finish(notes_); }

 private:
  const Texture* TextureOf(unsigned index) {
    if (index >= scene_->mNumMaterials) return nullptr;
    auto held = textures_.find(index);
    if (held == textures_.end()) held = textures_.emplace(index, MaterialTexture(scene_, scene_->mMaterials[index], path_, notes_)).first;
    return held->second ? &*held->second : nullptr;
  }
  int MaterialOf(unsigned index) {
    if (index >= scene_->mNumMaterials) return -1;
    SourceMaterial material = Material(scene_->mMaterials[index], undefined);
    if (colours_unknown) material.colour.reset();
    if (material.name.empty() && !material.colour) return -1;
    return assembly_.Material(std::to_string(index), material);
  }

  const aiScene* scene_;
  fs::path path_;
  Findings& notes_;
  MeshAssembly assembly_;
  std::map<unsigned, std::optional<Texture>> textures_;  // by the scene's material index
  int faces_ = 0;
};

}  // namespace

SourceMesh ImportModel(const fs::path& path, Findings& notes) {
  if (HasOwnReader(path)) return ReadWithOwnReader(path, notes);
  return ImportModelWithLibrary(path, notes);
}

SourceMesh ImportModelWithLibrary(const fs::path& path, Findings& notes) {
  const Loaded loaded = Load(path);
  SceneMesh mesh(loaded.scene, path, notes);
  if (LowerExtension(path) == ".obj") mesh.colours_unknown = NoteMissingMaterialFiles(path, loaded.missing, notes);
  mesh.undefined = UndefinedMaterials(loaded.complaints);
  for (const auto& [index, placement] : MeshesInOrder(loaded.scene)) mesh.Add(*loaded.scene->mMeshes[index], placement);
  return mesh.Finish();
}

std::vector<Point3> ImportPoints(const fs::path& path) {
  if (LowerExtension(path) == ".ply") return ReadPlyPoints(ReadWholeFile(path));
  const Loaded loaded = Load(path);
  std::vector<Point3> points;
  for (const auto& [index, placement] : MeshesInOrder(loaded.scene)) {
    const aiMesh* m = loaded.scene->mMeshes[index];
    for (unsigned v = 0; v < m->mNumVertices; v++) points.push_back(Place(placement, m->mVertices[v]));
  }
  if (points.empty()) throw DataError("the file holds no points");
  return points;
}

}  // namespace rdata
