// A small program for the host's tests: it draws a known picture, flips a few frames,
// reports when a key arrives, and can end through exit deep inside. PROBE_MODE picks
// what it does ("draw", "keys", "exit").
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/run/run.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace probe {

void DrawBars() {
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) x_put_pix(x, y, HiddenPageOffs, (x / 20 + y / 30) % 16 + (x < 160 ? 0 : 16));
}

int main() {
  const char* mode = std::getenv("PROBE_MODE");
  if (!mode) mode = "draw";
  x_set_mode(1, 320);
  x_set_doublebuffer(240);
  if (std::strcmp(mode, "keys") == 0) {
    for (int frame = 0; frame < 120; ++frame) {
      if (dos::kbhit()) {
        std::printf("key %d after frame %d\n", dos::getch(), frame);
        break;
      }
      x_page_flip(0, 0);
    }
  } else {
    for (int frame = 0; frame < 8; ++frame) {
      DrawBars();
      x_put_pix(frame, 0, HiddenPageOffs, 15);
      x_page_flip(0, 0);
      if (std::strcmp(mode, "exit") == 0 && frame == 4) dos::exit(5);
    }
  }
  x_text_mode();
  return 0;
}

}  // namespace probe

int main(int argc, char** argv) { return host::Run(argc, argv, "probe", [] { return probe::main(); }); }
