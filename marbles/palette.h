// The program's 256-colour palette: 768 bytes of red, green, blue, each 0..63.
#pragma once

#include <array>

namespace marbles {

extern const std::array<unsigned char, 768> palette;

}  // namespace marbles
