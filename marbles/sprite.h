// The ball sprite: a shaded red disc, 28 x 25 pixels, as a masked planar bitmap (width in
// 4-pixel groups, height, then the four planes of 25 rows of 7 bytes; 0 is transparent).
#pragma once

#include <array>

namespace marbles {

inline constexpr int kSpriteWidth = 28;
inline constexpr int kSpriteHeight = 25;
inline constexpr int kSpriteGroups = kSpriteWidth / 4;
inline constexpr int kSpritePlaneBytes = kSpriteGroups * kSpriteHeight;
inline constexpr int kSpriteBytes = 2 + 4 * kSpritePlaneBytes;  // 702

// The disc's centre pixel; a ball's sprite is drawn with this pixel on the ball's (sx, sy).
inline constexpr int kSpriteCentreX = 12;
inline constexpr int kSpriteCentreY = 12;

extern const std::array<unsigned char, kSpriteBytes> bitmap;

}  // namespace marbles
