/*
 * Hands the running checksum to libdeflate, which takes it first.
 */
#include "host/capture/crc32.h"

#include <libdeflate.h>

namespace host {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  return libdeflate_crc32(crc, data, size);
}

}  // namespace host
