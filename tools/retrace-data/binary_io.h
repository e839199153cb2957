// Whole-file reads and all-or-nothing writes.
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

// The file name's extension in lower case, with its dot (".obj"), or "".
std::string LowerExtension(const std::filesystem::path& path);

// Writes `bytes` to a temporary file in the same folder, then renames it over `path`, so
// that `path` afterwards holds either its old contents or all of the new ones. DataError
// when that fails; the temporary file is removed.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

}  // namespace rdata
