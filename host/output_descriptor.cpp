/*
 * Opens a path for writing and hands the result over only on Commit. A regular or new file is
 * written to a temporary file in the same folder, which Commit renames over the path; Discard,
 * also run by the destructor, removes it instead. FIFOs and devices are opened directly and have
 * no temporary name, so an empty temporary_ means there is nothing to rename or unlink.
 */
#include "host/output_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/sink_error.h"

namespace host {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) { throw SinkError(path + ": " + std::strerror(error)); }

// The umask can only be read by setting it, so the old one is put back at once. With umask 022 the
// result is 0644.
mode_t CreationMode() {
  // What open(2) would give a new file: 0666 less the umask.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int saved = errno;
  close(fd);
  // close may overwrite errno, and the caller needs the reason fcntl failed.
  errno = saved;
  return moved;
}

OutputDescriptor::OutputDescriptor(const std::string& path, const std::function<bool()>& stop_requested) : path_(path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) Fail(path, EISDIR);
    if (S_ISFIFO(st.st_mode)) {
      // Opening a FIFO without a reader would block in the kernel: try again until one
      // comes, or the run is stopped.
      for (;;) {
        fd_ = AboveStandardStreams(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd_ >= 0) return;
        // ENXIO is how a non-blocking open reports that the FIFO has no reader yet. The descriptor
        // stays non-blocking afterwards, so a full pipe gives EAGAIN.
        if (errno != ENXIO && errno != EINTR) Fail(path, errno);
        if (stop_requested && stop_requested()) throw SinkError(path + ": stopped while waiting for a reader");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    fd_ = AboveStandardStreams(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd_ < 0) Fail(path, errno);
    return;
  }
  const std::filesystem::path target(path);
  std::string name = ".";
  name.append(target.filename().string()).append("-XXXXXX.part");
  std::string pattern = (target.parent_path() / name).string();
  // The 5 is the length of ".part", which must stay after the replaced X's.
  fd_ = AboveStandardStreams(mkostemps(pattern.data(), 5, O_CLOEXEC));
  if (fd_ < 0) Fail(path, errno);
  temporary_ = pattern;
  // mkostemps creates the file as 0600, and the rename would carry that mode to the final name.
  fchmod(fd_, CreationMode());
}

OutputDescriptor::~OutputDescriptor() { Discard(); }

void OutputDescriptor::Commit() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before close, so that Discard cannot close the same number again.
  fd_ = -1;
  if (close(fd) != 0) {
    const int e = errno;
    Discard();
    Fail(path_, e);
  }
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
      const int e = errno;
      Discard();
      Fail(path_, e);
    }
    // Forgotten once renamed, so the destructor has nothing left to unlink.
    temporary_.clear();
  }
}

void OutputDescriptor::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace host
