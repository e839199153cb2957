#include "host/capture/output_descriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/capture/sink_error.h"
#include "host/capture/stale_parts.h"

namespace host {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) { throw SinkError(path + ": " + std::strerror(error)); }

// A file for `temporary`, locked (see stale_parts.h) before it has that name: made
// unnamed and linked to it where the file system allows, else made under it and kept
// only when no other run's sweep removed it before the lock was taken. -1 with errno
// when it cannot be made; EEXIST when the name is taken.
int MakeLockedFile(const std::string& temporary) {
  const std::string folder = std::filesystem::path(temporary).parent_path().string();
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd >= 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return fd;
    const int e = errno;
    close(fd);
    if (e == EEXIST) return errno = EEXIST, -1;
    // No /proc: made as below.
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return -1;
  }
  fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat mine {}, named {};
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 && mine.st_nlink > 0 &&
      lstat(temporary.c_str(), &named) == 0 && named.st_ino == mine.st_ino && named.st_dev == mine.st_dev)
    return fd;
  close(fd);
  return errno = EEXIST, -1;  // swept away before it was locked: another name
}

// The descriptor a name stands for when it names one of this process's own open
// descriptors (/dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N, /proc/self/fd/N); -1 otherwise.
int DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 || path.compare(0, prefix.size(), prefix) != 0)
      continue;
    int fd = 0;
    for (std::size_t i = prefix.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

}  // namespace

int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

OutputDescriptor::OutputDescriptor(const std::string& path, const std::function<bool()>& stop_requested) : path_(path) {
  struct stat st {};
  if (const int named = DescriptorNamed(path); named >= 0) {
    // One of our own descriptors: written where it points, as "-" is. A regular file
    // behind it is written through the descriptor itself (never replaced by a file of
    // that name, which would stand in /dev); a pipe, FIFO or device is opened below.
    if (fstat(named, &st) != 0) Fail(path, EBADF);
    if (S_ISREG(st.st_mode)) {
      fd_ = fcntl(named, F_DUPFD_CLOEXEC, 3);
      if (fd_ < 0) Fail(path, errno);
      return;
    }
  }
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) Fail(path, EISDIR);
    if (S_ISFIFO(st.st_mode)) {
      // Opening a FIFO without a reader would block in the kernel: try again until one
      // comes, or the run is stopped.
      for (;;) {
        fd_ = AboveStandardStreams(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd_ >= 0) return;
        if (errno != ENXIO && errno != EINTR) Fail(path, errno);
        if (stop_requested && stop_requested()) throw SinkError(path + ": stopped while waiting for a reader");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    fd_ = AboveStandardStreams(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd_ < 0) Fail(path, errno);
    return;
  }
  // Created as open(2) creates a new file (0666 less the umask), under a name of its own;
  // readable too, for the MP4 muxer moves its index to the front when it finishes.
  const std::filesystem::path target(path);
  RemoveAbandonedParts(target.parent_path());
  for (unsigned attempt = 0;; ++attempt) {
    std::string temporary = TemporaryPartName(target, attempt);
    fd_ = AboveStandardStreams(MakeLockedFile(temporary));
    if (fd_ >= 0) {
      temporary_ = std::move(temporary);
      regular_ = true;
      return;
    }
    if (errno != EEXIST || attempt >= 100) Fail(path, errno);
  }
}

OutputDescriptor::~OutputDescriptor() { Discard(); }

void OutputDescriptor::Commit() {
  if (fd_ < 0) return;
  // The temporary file takes its name while its lock is held (closing drops the lock,
  // and an unlocked temporary file is another run's to remove).
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
      const int e = errno;
      Discard();
      Fail(path_, e);
    }
    temporary_.clear();
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    // A write the file system reported late: the file in place is not whole.
    const int e = errno;
    if (regular_) unlink(path_.c_str());
    Fail(path_, e);
  }
}

void OutputDescriptor::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace host
