// What the fuzz targets share: an in-memory file that the loaders open by name, a capture
// of standard output (the loaders' messages), and checks that abort the run on a violation.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Marks the checks' own code, which should not steer the fuzzer.
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

namespace fuzz {

// Aborts with the reason on standard error; libFuzzer then saves the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// A file in memory (memfd), opened by the loaders through /proc/self/fd/N, so that every
// input reaches them as a real file without touching the disk.
class MemoryFile {
 public:
  MemoryFile() {
    fd_ = memfd_create("fuzz-input", 0);
    Check(fd_ >= 0, "memfd_create failed");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  void Write(const std::uint8_t* data, std::size_t size) {
    Check(ftruncate(fd_, 0) == 0, "ftruncate of the input file failed");
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      Check(n > 0, "writing the input file failed");
      done += static_cast<std::size_t>(n);
    }
  }
  const char* path() const { return path_.c_str(); }

 private:
  int fd_ = -1;
  std::string path_;
};

// Standard output goes to a memory file; Take() returns what was written since the last call.
class StdoutCapture {
 public:
  StdoutCapture() {
    fd_ = memfd_create("fuzz-stdout", 0);
    Check(fd_ >= 0, "memfd_create failed");
    std::fflush(stdout);
    Check(dup2(fd_, STDOUT_FILENO) == STDOUT_FILENO, "dup2 onto standard output failed");
  }
  std::string Take() {
    std::fflush(stdout);
    const off_t size = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0) Check(pread(fd_, text.data(), text.size(), 0) == size, "reading stdout failed");
    Check(ftruncate(fd_, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0, "rewinding stdout failed");
    return text;
  }

 private:
  int fd_ = -1;
};

// A rejection is reported as one line (blank lines before it allowed) naming the file.
inline void CheckRejectionMessage(const std::string& out, const char* filename) {
  const std::size_t start = out.find_first_not_of('\n');
  Check(start != std::string::npos, "a rejected file was not reported");
  const std::string line = out.substr(start);
  Check(line.back() == '\n' && line.find('\n') == line.size() - 1,
        "the rejection message is not exactly one line");
  Check(line.find(filename) != std::string::npos, "the rejection message does not name the file");
}

inline std::int16_t Le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// Reads little-endian 16-bit words from the input, front to back.
class WordReader {
 public:
  WordReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Next(std::int16_t& value) {
    if (size_ - pos_ < 2) return false;
    value = Le16(data_ + pos_);
    pos_ += 2;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace fuzz
