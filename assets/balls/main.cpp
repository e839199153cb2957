// Writes the four ball objects of the show into the folder given as the only argument.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "assets/balls/ball_file.h"
#include "assets/balls/figures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <show folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  try {
    balls::WriteBallFile(dir / "man.dot", balls::StandingMan());
    balls::WriteBallFile(dir / "coil.dot", balls::CoiledSpring());
    balls::WriteBallFile(dir / "sphere.dot", balls::Sphere());
    balls::WriteBallFile(dir / "emblem.dot", balls::Emblem());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "balls_generator: %s\n", e.what());
    return 1;
  }
  return 0;
}
