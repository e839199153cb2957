/*
 * Moves whole files between disk and memory and reports failures as DataError with the path in
 * front. Reading has one path, with the text form built on the byte form. Writing goes through a
 * temporary file that is filled, given its permissions, flushed and closed before it is renamed
 * over the target, so a failure at any step before the rename leaves the old file as it was.
 */
#include "tools/retrace-data/binary_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/retrace-data/formats.h"

namespace rdata {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
  std::error_code ec;
  // On Linux a folder can be opened for reading and fails only at the read, so it is named here.
  // The error code overload returns false for a missing path, which then fails at the open below.
  if (fs::is_directory(path, ec)) throw DataError(path.string() + ": is a folder, not a file");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw DataError(path.string() + ": cannot open: " + std::strerror(errno));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw DataError(path.string() + ": cannot read");
  return bytes;
}

std::string ReadTextFile(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string LowerExtension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

namespace {

// Permissions a newly created file gets from the process's umask (mkstemp makes 0600).
mode_t DefaultFileMode() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once. A mask of
  // 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // The temporary file must be in the target's folder, because rename cannot cross file systems. A
  // bare "a.dot" has no parent path, hence ".".
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  std::string temp = (folder / name).string();
  // mkstemp replaces the six X in place, so from here on temp holds the real name.
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw DataError(path.string() + ": cannot create a file in " + folder.string() + ": " + std::strerror(errno));
  auto fail = [&](const std::string& what) {
    // close and unlink may change errno, so it is saved first.
    const int saved = errno;
    close(fd);
    unlink(temp.c_str());
    throw DataError(path.string() + ": " + what + ": " + std::strerror(saved));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked; done moves on by what was taken, and a call
    // interrupted by a signal is repeated.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, DefaultFileMode()) != 0) fail("cannot set permissions");
  // Flushed before the rename, so that a crash does not leave the new name on contents that never
  // reached the disk.
  if (fsync(fd) != 0) fail("cannot write");
  // Does its own cleanup instead of calling fail, which would close the descriptor a second time.
  if (close(fd) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    throw DataError(path.string() + ": cannot write: " + std::strerror(saved));
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    throw DataError(path.string() + ": cannot replace: " + std::strerror(saved));
  }
}

void WriteFileAtomically(const fs::path& path, const std::string& text) {
  WriteFileAtomically(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace rdata
