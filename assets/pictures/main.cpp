// Writes the two pictures of the opening sequence into the folder named on the command line.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "orrery.h"
#include "pcx_writer.h"
#include "quantizer.h"
#include "title_card.h"

namespace {

// Applies to both axes, so 6 means 36 camera rays per pixel.
constexpr int kOrrerySamplesPerAxis = 6;

// Takes a callable, not a finished picture, so that rendering falls inside the timed span. An
// exception at any stage skips the printed line and passes to main.
template <typename Render>
void Write(const std::filesystem::path& path, Render&& render) {
  const auto start = std::chrono::steady_clock::now();
  pictures::WritePcx(path, pictures::Quantize(render()));
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  std::printf("%s: rendered and written in %.2f s\n", path.filename().string().c_str(), spent.count());
}

}  // namespace

// Exits with 2 for wrong usage, 1 for an exception and 0 once both pictures are done. The title
// card goes first, so it can already be on disk when the orrery fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    Write(folder / "presents.pcx",
          [] { return pictures::RenderTitleCard(pictures::kPictureWidth, pictures::kPictureHeight); });
    Write(folder / "orrery.pcx", [] {
      return pictures::RenderOrrery(pictures::kPictureWidth, pictures::kPictureHeight, kOrrerySamplesPerAxis);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
