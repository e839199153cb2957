#include "curtain/curtain.h"

#include <cstdio>
#include <cstring>

#include "common/palette.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace curtain {

pcx_struct pcxbuf;
Pcx pcxloader;
unsigned char palette1[PALETTE_SIZE];
unsigned char* FirstPicture;

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
constexpr unsigned kHoldMs = 5000;
constexpr int kFadeSpeed = 1;  // retraces per fade step

// Loads a picture into pcxbuf, or ends the program (status 0) with the message. The
// display is left as it is: in Mode X.
void LoadPictureOrEnd(const char* filename) {
  if (pcxloader.load(filename, &pcxbuf) != 0) {
    std::puts("Sorry but couldn't load PCX file.\n");
    dos::exit(0);
  }
}

// The picture in rows 0..199 of the hidden page, one pixel at a time; rows 200..239 keep
// colour 0.
void PutPictureOnHiddenPage() {
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      x_put_pix(x, y, HiddenPageOffs, pcxbuf.image[y * kPictureWidth + x]);
    }
  }
}

void HoldAndFadeOut() {
  dos::delay(kHoldMs);
  FadeOutPalette(kFadeSpeed);
}

}  // namespace

int main() {
  x_set_mode(X_MODE_320x240, 320);
  x_set_doublebuffer(240);

  LoadPictureOrEnd("presents.pcx");
  PutPictureOnHiddenPage();
  x_page_flip(0, 0);  // shown in the mode switch's default palette until the next line
  std::memset(palette1, 0, sizeof palette1);
  SetPalette(palette1);
  FadeInPalette(pcxbuf.palette, kFadeSpeed);
  HoldAndFadeOut();

  // Both pages to colour 0, the shown one last; the DAC stays black throughout, so the
  // second picture is never seen in any palette but its own.
  x_rect_fill(0, 0, 320, 240, HiddenPageOffs, 0);
  x_page_flip(0, 0);
  x_rect_fill(0, 0, 320, 240, HiddenPageOffs, 0);

  FirstPicture = pcxbuf.image;
  LoadPictureOrEnd("orrery.pcx");
  PutPictureOnHiddenPage();
  x_page_flip(0, 0);
  FadeInPalette(pcxbuf.palette, kFadeSpeed);
  HoldAndFadeOut();

  x_text_mode();
  return 0;
}

}  // namespace curtain
