#include "marbles/sprite.h"

namespace marbles {

namespace {

// The ball as it appears on screen, one character a pixel:
//   .       transparent
//   A .. K  the red body ramp, palette 37 (lit) to 47 (in shadow)
//   1 .. 5  the highlight's pale reds, palette 49 (its core) to 53
//   r p o h single fringe pixels of the highlight: palette 4, 12, 205 and 232
// The light comes from above right: the body is brightest at rows 4..7, columns 16..19,
// and darkens with the distance from there toward the left and lower rim.
constexpr const char* kPicture[kSpriteHeight] = {
    "..........FEEDDD............",  //  0
    "........FFEEDDCCCC..........",  //  1
    "......GGFFEDDCCBBBBB........",  //  2
    ".....HGGFEEDDCBBBBBBB.......",  //  3
    "....IHGGFEEDDCBBAAAABB......",  //  4
    "...IIHGGFEEDDCBBAAAABBC.....",  //  5
    "..JIIHGGFEEDDCBBAAAABBCD....",  //  6
    "..JIIHGGFEEDp43234AABBCD....",  //  7
    ".JJIIHGGFEED43212345BCCDD...",  //  8
    ".JJIIHGGFFED43212345CCDDE...",  //  9
    "KKJIIHHGFFEE5432345hCDDDE...",  // 10
    "KKJJIHHGGFFEr54445oDDDDEE...",  // 11
    "KKJJIIHGGFFEEh555pDDDDEEE...",  // 12
    "KKKJIIHHGGFFFEEEEEEEEEEFF...",  // 13
    "KKKJJIIHHGGFFFFEEEEEEFFFF...",  // 14
    ".KKKJJIIHHGGGFFFFFFFFFFGG...",  // 15
    ".KKKJJIIIHHGGGGGGGGGGGGGG...",  // 16
    "..KKKJJIIIHHHHGGGGGGGGHH....",  // 17
    "..KKKKJJJIIIHHHHHHHHHHHH....",  // 18
    "...KKKKJJJIIIIIIIIIIIII.....",  // 19
    "....KKKKKJJJJIIIIIIIII......",  // 20
    ".....KKKKKKJJJJJJJJJJ.......",  // 21
    "......KKKKKKKKJJJJJJ........",  // 22
    "........KKKKKKKKKK..........",  // 23
    "..........KKKKKK............",  // 24
};

constexpr unsigned char PaletteIndex(char c) {
  if (c == '.') return 0;
  if (c >= 'A' && c <= 'K') return static_cast<unsigned char>(37 + (c - 'A'));
  if (c >= '1' && c <= '5') return static_cast<unsigned char>(49 + (c - '1'));
  switch (c) {
    case 'r': return 4;
    case 'p': return 12;
    case 'o': return 205;
    case 'h': return 232;
  }
  throw "unknown character in the ball picture";
}

// Pixel (x, y) goes to plane x mod 4, row y, byte x / 4 of that plane.
constexpr std::array<unsigned char, kSpriteBytes> ToMaskedPlanar() {
  std::array<unsigned char, kSpriteBytes> out{};
  out[0] = kSpriteGroups;
  out[1] = kSpriteHeight;
  for (int y = 0; y < kSpriteHeight; ++y) {
    const char* row = kPicture[y];
    for (int x = 0; x < kSpriteWidth; ++x) {
      if (row[x] == '\0') throw "ball picture row too short";
      out[2 + kSpritePlaneBytes * (x % 4) + kSpriteGroups * y + x / 4] = PaletteIndex(row[x]);
    }
    if (row[kSpriteWidth] != '\0') throw "ball picture row too long";
  }
  return out;
}

}  // namespace

constinit const std::array<unsigned char, kSpriteBytes> bitmap = ToMaskedPlanar();

}  // namespace marbles
