#include "common/palette.h"
#include "epilogue/font.h"
#include "epilogue/scroller.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace epilogue {

namespace {
constexpr unsigned kFirstWaitMs = 1000;
}

int main() {
  x_set_mode(X_MODE_320x240, kRowPixels);
  dos::delay(kFirstWaitMs);  // black: video memory is all colour 0
  VS_Init();
  x_put_pal_raw(Font_palette, 256, 0);

  // Each step takes two retraces: the one waited for here, then the one the flip waits
  // for after moving the display start.
  while (!dos::kbhit()) {
    WaitVerticalRetrace();
    x_page_flip(0, VS.scanline);
    VS_Update();
  }
  dos::getch();
  x_text_mode();
  return 0;
}

}  // namespace epilogue
