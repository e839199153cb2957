// curtain: the opening pictures. Two full-screen pictures, each faded in from black,
// held for five seconds and faded out to black.
#pragma once

#include "curtain/pcx.h"

namespace curtain {

// The picture being shown, loaded by pcxloader; both pictures pass through it in turn.
extern pcx_struct pcxbuf;
extern Pcx pcxloader;
// Black, the palette the first picture fades in from.
extern unsigned char palette1[PALETTE_SIZE];
// Every loaded picture stays allocated until the program ends. The second load replaces
// pcxbuf.image, so the first picture's buffer is kept here: still owned, still reachable.
extern unsigned char* FirstPicture;

// The program's entry routine: returns 0 after a complete run; a picture that cannot be
// loaded ends the program with status 0 after a message.
int main();

}  // namespace curtain
