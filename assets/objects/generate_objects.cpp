// Writes the twelve object files of the polygon show into the folder named on the
// command line.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "assets/objects/models/models.h"
#include "assets/objects/tsl_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <show folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const objects::Model& model : objects::ShowModels()) {
    try {
      const objects::Mesh mesh = model.build();
      objects::WriteTsl(mesh, folder / model.file);
      std::printf("%-13s %3zu vertices %3zu polygons\n", model.file.c_str(), mesh.Vertices().size(),
                  mesh.Faces().size());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", model.file.c_str(), e.what());
      return 1;
    }
  }
  return 0;
}
