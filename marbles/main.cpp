#include "marbles/angle_tables.h"
#include "marbles/balls.h"
#include "marbles/marbles.h"
#include "marbles/palette.h"
#include "marbles/sequences.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace marbles {

int main() {
  InitSinCosTables();
  InitSortList();
  dos::delay(1000);  // a second on the text screen the program started from

  x_set_mode(X_MODE_320x240, 320);
  x_set_doublebuffer(240);
  x_put_pal_raw(palette.data(), 256, 0);
  dos::delay(1000);  // and one on the black screen

  ManSequence();
  CoilSequence();
  SphereSequence();
  EmblemSequence();

  x_text_mode();
  return 0;
}

}  // namespace marbles
