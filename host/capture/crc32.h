// CRC-32 of the frame log, the same function as zlib's crc32() (reflected polynomial
// 0xEDB88320, initial value and final XOR 0xFFFFFFFF), so that logs written by every build
// can be compared line for line. Native builds use libdeflate's; the browser build a table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Continues `crc` (the CRC of the bytes before, 0 to begin) over `size` bytes at `data`.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace host
