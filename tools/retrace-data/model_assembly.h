// What the model readers share: a SourceMesh built element by element as ImportModel builds
// it from the import library's scene, and the plain name under which a companion file is
// looked up.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/model_readers.h"
#include "tools/retrace-data/source_mesh.h"

namespace rdata {

class MeshAssembly {
 public:
  // A point: its vertex, and no face.
  void Point(const Point3& p);
  // A line: it counts in the face numbers but is left out.
  void Line();
  void Face(const std::vector<Point3>& corners, int material, const std::optional<Colour>& colour,
            const std::optional<Colour>& texture_colour = std::nullopt);
  // The index in the mesh's materials of `material`, added the first time it is given.
  int Material(const std::string& key, const SourceMaterial& material);
  // Notes what was left out; DataError when no face is left.
  SourceMesh Finish(Findings& notes);

 private:
  int Vertex(const Point3& p, const std::string& where);

  SourceMesh mesh_;
  std::map<Point3, int> welded_;
  std::map<std::string, int> materials_;
  int face_number_ = 0;
  bool lines_left_out_ = false;
};

// What makes a position unusable ("its y is NaN (not a number)"), or empty when every
// coordinate is a finite number.
std::string NonFiniteCoordinate(const Point3& p);

// The last component of a name a model writes for another file ("tex/a.mtl", "..\\b.bin"):
// companions are looked up by it alone, so that a model never reaches a file by a path.
std::string PlainFileName(const std::string& name);

// The companion of that plain name, or nullopt (none at hand, or an empty name).
std::optional<std::vector<std::uint8_t>> Companion(const CompanionFiles& companions, const std::string& name);

}  // namespace rdata
