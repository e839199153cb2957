/*
 * Prepares the lookup tables, light and graphics mode, plays the twelve object sequences one after
 * the other, and returns to text mode.
 */
#include "facets/facets.h"

#include "facets/palette.h"
#include "facets/sequences.h"
#include "facets/shading.h"
#include "facets/tables.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace facets {

int main() {
  dos::clrscr();
  CreateLookupTables();
  SetupLightSource();
  x_text_init();
  x_set_mode(X_MODE_320x240, 320);
  // Sets up the second 240-line page that DrawPolygons paints while the other is shown.
  x_set_doublebuffer(240);
  x_set_cliprect(0, 0, 79, 239);  // columns of 4 pixels: x 0 to 315 stay paintable
  SetupPalette();

  FlagSequence();
  SphereSequence();
  HeadSequence();
  StarSequence();
  CarSequence();
  FootballSequence();
  SwordSequence();
  BeerSequence();
  LetterJSequence();
  HeartSequence();
  TripipeSequence();
  MechHeadSequence();

  x_text_mode();
  return 0;
}

}  // namespace facets
