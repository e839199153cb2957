// The VGA's I/O ports and register numbers, as the kit writes them and the VGA answers them.
#pragma once

#include <cstdint>

namespace pc::port {

inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;

// CRTC registers of the display start address.
inline constexpr std::uint8_t kStartAddressHigh = 0x0C;
inline constexpr std::uint8_t kStartAddressLow = 0x0D;

// Input Status #1: bit 3 is 1 during the vertical retrace.
inline constexpr std::uint8_t kRetraceBit = 0x08;

}  // namespace pc::port
