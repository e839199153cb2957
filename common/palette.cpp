/*
 * Reads and writes the 256 DAC colours through the VGA ports, and fades them by moving each
 * component one level a step. The complete fades work on a local palette, leaving the caller's
 * buffer alone, and wait for retraces before each write. The single steps change the caller's
 * curpalette in place and leave the pacing to the caller.
 */
#include "common/palette.h"

#include "pc/dos.h"

namespace {

constexpr unsigned kInputStatus1 = 0x3DA;
constexpr unsigned kDacReadIndex = 0x3C7;
constexpr unsigned kDacWriteIndex = 0x3C8;
constexpr unsigned kDacData = 0x3C9;
constexpr int kRetraceBit = 0x08;
constexpr int kPaletteBytes = 768;
// Levels end at 63, so 63 steps reach every target and the 64th changes nothing.
constexpr int kFadeSteps = 64;

void WaitRetraces(int speed) {
  for (int i = 0; i < speed; ++i) WaitVerticalRetrace();
}

}  // namespace

void WaitVerticalRetrace() {
  // Without this first loop, repeated calls within one retrace would return at once and
  // WaitRetraces would count it several times.
  while (dos::inp(kInputStatus1) & kRetraceBit) {
  }
  while (!(dos::inp(kInputStatus1) & kRetraceBit)) {
  }
}

void GetPalette(unsigned char* palettebuffer) {
  for (int i = 0; i < 256; ++i) {
    dos::outp(kDacReadIndex, i);
    // The DAC moves to the next component after each data access, so red, green, blue order
    // matters.
    palettebuffer[3 * i] = static_cast<unsigned char>(dos::inp(kDacData));
    palettebuffer[3 * i + 1] = static_cast<unsigned char>(dos::inp(kDacData));
    palettebuffer[3 * i + 2] = static_cast<unsigned char>(dos::inp(kDacData));
  }
}

void SetPalette(unsigned char* palettebuffer) {
  for (int i = 0; i < 256; ++i) {
    dos::outp(kDacWriteIndex, i);
    dos::outp(kDacData, palettebuffer[3 * i]);
    dos::outp(kDacData, palettebuffer[3 * i + 1]);
    dos::outp(kDacData, palettebuffer[3 * i + 2]);
  }
}

void FadeInOne64th(unsigned char* curpalette, unsigned char* destpalette) {
  for (int c = 0; c < kPaletteBytes; ++c) {
    if (curpalette[c] < destpalette[c]) ++curpalette[c];
  }
  SetPalette(curpalette);
}

void FadeOutOne64th(unsigned char* curpalette) {
  for (int c = 0; c < kPaletteBytes; ++c) {
    if (curpalette[c] > 0) --curpalette[c];
  }
  SetPalette(curpalette);
}

void FadeInPalette(unsigned char* palettebuffer, int speed) {
  unsigned char temppalette[kPaletteBytes] = {};
  for (int step = 0; step < kFadeSteps; ++step) {
    for (int c = 0; c < kPaletteBytes; ++c) {
      // Each component stops at its own target: one of 10 arrives at the tenth step and holds
      // while brighter ones go on rising.
      if (temppalette[c] < palettebuffer[c]) ++temppalette[c];
    }
    WaitRetraces(speed);
    SetPalette(temppalette);
  }
}

void FadeOutPalette(int speed) {
  unsigned char temppalette[kPaletteBytes];
  GetPalette(temppalette);
  for (int step = 0; step < kFadeSteps; ++step) {
    for (int c = 0; c < kPaletteBytes; ++c) {
      if (temppalette[c] > 0) --temppalette[c];
    }
    WaitRetraces(speed);
    SetPalette(temppalette);
  }
}
