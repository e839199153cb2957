// A known picture for the window test: colour bars, a checker board and single pixels at
// the corners and along a diagonal, shown first in one palette and then, in two steps,
// in another. Prints "ready" once the final picture is up, then waits on the retrace and
// echoes every key it reads as "key N"; the key 't' switches to text mode, the key 'd' puts
// a few dots on the picture and says "dots".
#include <cstdio>

#include "host/run/run.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace window_picture {

namespace {

constexpr int kColours = 20;

// The final palette of entries 1 ... 20: the extremes 0, 1, 62 and 63 and the middle
// values show whether each 6-bit component is widened exactly.
constexpr unsigned char kFinal[kColours * 3] = {
    63, 0,  0,  0,  63, 0,  0,  0,  63, 63, 63, 0,  0,  63, 63, 63, 0,  63, 63, 63,
    63, 1,  2,  3,  31, 32, 33, 62, 61, 60, 16, 0,  48, 48, 16, 0,  0,  48, 16, 5,
    10, 15, 40, 20, 60, 21, 42, 63, 10, 10, 10, 50, 50, 50, 63, 32, 0,  0,  32, 63};

void DrawPicture() {
  for (int bar = 0; bar < 16; ++bar) x_rect_fill(bar * 20, 0, bar * 20 + 20, 120, 0, 1 + bar);
  for (int y = 120; y < 240; y += 8) {
    for (int x = 0; x < 320; x += 8) x_rect_fill(x, y, x + 8, y + 8, 0, ((x + y) / 8) % 2 ? 17 : 18);
  }
  for (int i = 0; i < 120; ++i) x_put_pix(100 + i, 120 + i, 0, 19);
  x_put_pix(0, 0, 0, 20);
  x_put_pix(319, 0, 0, 20);
  x_put_pix(0, 239, 0, 20);
  x_put_pix(319, 239, 0, 20);
}

void ShowFrames(int count) {
  for (int i = 0; i < count; ++i) x_page_flip(0, 0);
}

void Say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

}  // namespace

int main() {
  x_set_mode(X_MODE_320x240, 320);
  // First every colour with its components turned round, then the final palette in two halves.
  unsigned char turned[kColours * 3];
  for (int i = 0; i < kColours * 3; i += 3) {
    turned[i] = kFinal[i + 2];
    turned[i + 1] = kFinal[i];
    turned[i + 2] = kFinal[i + 1];
  }
  x_put_pal_raw(turned, kColours, 1);
  DrawPicture();
  ShowFrames(3);
  x_put_pal_raw(kFinal, kColours / 2, 1);
  ShowFrames(3);
  x_put_pal_raw(kFinal + kColours / 2 * 3, kColours / 2, 1 + kColours / 2);
  ShowFrames(3);
  Say("ready");

  bool text_mode = false;
  for (;;) {
    if (text_mode) {
      dos::delay(10);
    } else {
      x_page_flip(0, 0);
    }
    while (dos::kbhit()) {
      const int c = dos::getch();
      std::printf("key %d\n", c);
      std::fflush(stdout);
      if (c == 't' && !text_mode) {
        x_text_mode();
        text_mode = true;
        Say("text");
      }
      if (c == 'd' && !text_mode) {
        // A few pixels far apart, some next to each other, over bars and checks.
        for (int i = 0; i < 5; ++i) x_put_pix(37 + i * 61, 13 + i * 47, 0, 20);
        x_put_pix(201, 150, 0, 1);
        x_put_pix(202, 150, 0, 2);
        x_put_pix(203, 151, 0, 3);
        Say("dots");
      }
    }
  }
}

}  // namespace window_picture

int main(int argc, char** argv) {
  return host::Run(argc, argv, "window-picture", [] { return window_picture::main(); });
}
