// Palette and retrace access through the VGA registers: Input Status #1 (0x3DA) and the
// DAC (0x3C7 read index, 0x3C8 write index, 0x3C9 data). A palette is 768 bytes: 256
// entries of red, green, blue, each 0..63.
#pragma once

// Returns at the start of the next vertical retrace (a retrace under way is let to finish).
void WaitVerticalRetrace();
void GetPalette(unsigned char* palettebuffer);
void SetPalette(unsigned char* palettebuffer);
// One fade step toward destpalette (up only) or toward black, then shown; no retrace wait.
void FadeInOne64th(unsigned char* curpalette, unsigned char* destpalette);
void FadeOutOne64th(unsigned char* curpalette);
// Complete 64-step fades, each step waiting `speed` retraces before it is shown.
void FadeInPalette(unsigned char* palettebuffer, int speed);
void FadeOutPalette(int speed);
