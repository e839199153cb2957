/*
 * Writes test files and manages temporary folders that are deleted along with their owner.
 */
#include "tests/curtain/pcx_fixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace curtain_test {

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "curtain-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern must be writable and then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace curtain_test
