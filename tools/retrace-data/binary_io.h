// Whole-file reads and all-or-nothing writes, and the little-endian 16-bit words of the
// show's binary formats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace rdata {

// The file's bytes; DataError naming the file when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);
std::string ReadTextFile(const std::filesystem::path& path);

// Writes `bytes` to a temporary file in the same folder, then renames it over `path`, so
// that `path` afterwards holds either its old contents or all of the new ones. DataError
// when that fails; the temporary file is removed.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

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

}  // namespace rdata
