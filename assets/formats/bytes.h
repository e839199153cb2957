// The bytes of the show's binary formats: little-endian signed 16-bit words, and whole
// files read and written as they are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace formats {

void PutWord(std::vector<std::uint8_t>& out, std::int16_t value);

// Reads signed 16-bit little-endian words one after the other, remembering where it is.
class WordReader {
 public:
  explicit WordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ + 2 > bytes_.size(); }
  std::size_t Offset() const { return pos_; }
  std::size_t Size() const { return bytes_.size(); }
  // Call only when !AtEnd().
  std::int16_t Next();

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// The file's bytes; DataError "cannot open PATH" when it cannot be opened.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Writes the bytes over whatever `path` held; DataError "cannot write PATH" when that fails.
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace formats
