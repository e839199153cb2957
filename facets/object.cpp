#include "facets/object.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/data_files.h"

namespace facets {

ObjectTYPE Object;

namespace {

// The file is read into this scratch record first; only a complete, valid object is
// copied into `Object`, so a broken file never leaves a half-loaded one behind.
ObjectTYPE LoadedObject;

// Reads one little-endian 16-bit word; false at the end of the file.
bool ReadWord(std::FILE* file, std::int16_t& value) {
  unsigned char bytes[2];
  if (std::fread(bytes, 1, 2, file) != 2) return false;
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
  return true;
}

// Reads the whole file into `LoadedObject`; on a problem returns false with `problem` set.
bool ReadObjectFile(std::FILE* file, std::string& problem) {
  ObjectTYPE& o = LoadedObject;
  if (!ReadWord(file, o.NumOfVertices)) {
    problem = "the file is empty";
    return false;
  }
  if (o.NumOfVertices < 0 || o.NumOfVertices > kMaxVertices) {
    problem = "vertex count " + std::to_string(o.NumOfVertices) + " is outside 0 to " +
              std::to_string(kMaxVertices);
    return false;
  }
  for (int i = 0; i < o.NumOfVertices; i++) {
    std::int16_t x, y, z;
    if (!ReadWord(file, x) || !ReadWord(file, y) || !ReadWord(file, z)) {
      problem = "the file ends inside vertex " + std::to_string(i) + " of " +
                std::to_string(o.NumOfVertices);
      return false;
    }
    o.Vertex[i].Vox = IntToFixed(x);
    o.Vertex[i].Voy = IntToFixed(y);
    o.Vertex[i].Voz = IntToFixed(z);
  }
  if (!ReadWord(file, o.NumOfPolygons)) {
    problem = "the file ends before the polygon count";
    return false;
  }
  if (o.NumOfPolygons < 0 || o.NumOfPolygons > kMaxPolygons) {
    problem = "polygon count " + std::to_string(o.NumOfPolygons) + " is outside 0 to " +
              std::to_string(kMaxPolygons);
    return false;
  }
  for (int i = 0; i < o.NumOfPolygons; i++) {
    PolygonTYPE& p = o.Polygon[i];
    const std::string where = "polygon " + std::to_string(i);
    if (!ReadWord(file, p.NumOfVertices)) {
      problem = "the file ends before " + where + " of " + std::to_string(o.NumOfPolygons);
      return false;
    }
    if (p.NumOfVertices < kMinCorners || p.NumOfVertices > kMaxCorners) {
      problem = where + " has " + std::to_string(p.NumOfVertices) + " corners, not " +
                std::to_string(kMinCorners) + " to " + std::to_string(kMaxCorners);
      return false;
    }
    for (int j = 0; j < p.NumOfVertices; j++) {
      if (!ReadWord(file, p.Vertex[j])) {
        problem = "the file ends inside " + where;
        return false;
      }
      if (p.Vertex[j] < 0 || p.Vertex[j] >= o.NumOfVertices) {
        problem = "corner " + std::to_string(j) + " of " + where + " names vertex " +
                  std::to_string(p.Vertex[j]) + " of " + std::to_string(o.NumOfVertices);
        return false;
      }
    }
    if (!ReadWord(file, p.color)) {
      problem = "the file ends inside " + where;
      return false;
    }
  }
  return true;
}

// Copies what a load sets, and only that, from the scratch record into `Object`.
void CommitLoadedObject() {
  Object.NumOfVertices = LoadedObject.NumOfVertices;
  for (int i = 0; i < LoadedObject.NumOfVertices; i++) {
    Object.Vertex[i].Vox = LoadedObject.Vertex[i].Vox;
    Object.Vertex[i].Voy = LoadedObject.Vertex[i].Voy;
    Object.Vertex[i].Voz = LoadedObject.Vertex[i].Voz;
  }
  Object.NumOfPolygons = LoadedObject.NumOfPolygons;
  for (int i = 0; i < LoadedObject.NumOfPolygons; i++) {
    const PolygonTYPE& from = LoadedObject.Polygon[i];
    PolygonTYPE& to = Object.Polygon[i];
    to.NumOfVertices = from.NumOfVertices;
    for (int j = 0; j < from.NumOfVertices; j++) to.Vertex[j] = from.Vertex[j];
    to.color = from.color;
  }
}

}  // namespace

void LoadObject(const char* filename) {
  std::FILE* file = pc::OpenDataFile(filename, "rb");
  if (file == nullptr) {
    pc::ReportDamagedDataFile(filename, std::strerror(errno));  // unless already found missing
    std::fputs("\n\nCannot open input file.\n", stdout);
    return;
  }
  std::string problem;
  // A read error looks like an early end to the reader; tell the two apart here.
  if (!ReadObjectFile(file, problem) && std::ferror(file)) problem = "the file cannot be read";
  std::fclose(file);
  if (!problem.empty()) {
    std::printf("Object file %s rejected: %s.\n", filename, problem.c_str());
    pc::ReportDamagedDataFile(filename, problem);
    return;
  }
  CommitLoadedObject();
}

}  // namespace facets
