#include <cstring>

#include "common/palette.h"
#include "nebula/nebula.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace nebula {

unsigned char palette1[768];
unsigned char palette2[768];
std::int32_t first_time, second_time;

namespace {

constexpr int kFadeFrames = 64;
constexpr unsigned kFirstWaitMs = 1200;
constexpr float kRunSeconds = 15.0f;

void ShowFrame() {
  UpdateStarfield();
  x_page_flip(0, 0);
}

}  // namespace

int main() {
  dos::randomize();
  CreateLookupTables();
  std::memset(palette1, 0, sizeof palette1);
  x_set_mode(X_MODE_320x240, 320);
  x_set_doublebuffer(240);
  GetPalette(palette2);  // the mode set's default palette: its grey ramp colours the stars
  dos::delay(kFirstWaitMs);
  InitStarfield();

  // Each fade step follows a flip, so the palette load falls into the retrace.
  for (int i = 0; i < kFadeFrames; ++i) {
    ShowFrame();
    FadeInOne64th(palette1, palette2);
  }

  first_time = dos::time(nullptr);
  do {
    ShowFrame();
    second_time = dos::time(nullptr);
  } while (!(dos::difftime(second_time, first_time) > kRunSeconds));

  for (int i = 0; i < kFadeFrames; ++i) {
    ShowFrame();
    FadeOutOne64th(palette1);
  }

  x_text_mode();
  return 0;
}

}  // namespace nebula
