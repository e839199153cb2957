/*
 * Moves signed 16-bit words in and out of byte buffers, low byte first, and whole files between
 * disk and memory.
 */
#include "assets/formats/bytes.h"

#include <fstream>
#include <iterator>

#include "assets/formats/findings.h"

namespace formats {

void PutWord(std::vector<std::uint8_t>& out, std::int16_t value) {
  // Unsigned bits keep the shift free of sign extension: -2 becomes 0xFFFE and is stored as FE FF.
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

std::int16_t WordReader::Next() {
  const auto bits = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return static_cast<std::int16_t>(bits);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw DataError("cannot open " + path.string());
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a late write failure shows in the stream state
  // tested next.
  file.close();
  if (!file) throw DataError("cannot write " + path.string());
}

}  // namespace formats
