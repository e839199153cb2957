#include "host/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

#include "host/sink_error.h"
#include "host/stop_signals.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// How long finishing an output waits for a reader that does not read, once a stop was asked.
constexpr int kStopWriteTimeoutMs = 1000;

// Moves a descriptor out of 0 to 2, where the process's own standard streams belong.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

std::string TemporaryName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
  return folder + "." + name + suffix + ".part";
}

}  // namespace

int OpenOutputDescriptor(const std::string& path, std::string* temp_path) {
  temp_path->clear();
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    // A FIFO or a device: written as it is. Opening a FIFO waits for its reader.
    return AboveStandardStreams(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp = TemporaryName(path);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0) *temp_path = temp;
    return AboveStandardStreams(fd);
  }
  errno = EEXIST;
  return -1;
}

bool CommitOutputFile(int fd, const std::string& temp_path, const std::string& path) {
  if (close(fd) != 0 && errno != EINTR) {
    const int saved = errno;
    unlink(temp_path.c_str());
    errno = saved;
    return false;
  }
  if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    unlink(temp_path.c_str());
    errno = saved;
    return false;
  }
  return true;
}

OutputFile::OutputFile(std::string path, std::string what, OnFailure on_failure)
    : path_(std::move(path)), what_(std::move(what)), on_failure_(on_failure) {
  buffer_.reserve(kBufferSize);
  if (path_ == "-") {
    fd_ = STDOUT_FILENO;
    owns_fd_ = false;
    return;
  }
  for (;;) {
    fd_ = OpenOutputDescriptor(path_, &temp_path_);
    if (fd_ >= 0) return;
    if (errno == EINTR && StopSignal() != 0) throw pc::ProgramExit{StopStatus()};
    if (errno != EINTR) break;
  }
  done_ = true;
  throw SinkError("cannot write " + what_ + " " + path_ + ": " + std::strerror(errno));
}

OutputFile::~OutputFile() {
  if (done_) return;
  try {
    Commit();
  } catch (...) {
    // The run has already ended another way; what could be kept is kept.
  }
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (failed_ || done_) return;
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  // Whoever reads a pipe or a terminal sees each write as it comes.
  if (!is_regular()) Flush();
}

void OutputFile::Write(const std::string& text) {
  Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void OutputFile::Flush() {
  std::size_t written = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWriteTimeoutMs);
  while (written < buffer_.size()) {
    if (StopSignal() != 0 && !is_regular()) {
      // Stopping: a reader that does not read gets a second, not forever.
      pollfd p{fd_, POLLOUT, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        buffer_.clear();
        return;
      }
    }
    const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      // A stop signal interrupted a blocked write: end the run; finishing tries once more.
      if (StopSignal() != 0 && !finishing_) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(written));
        throw pc::ProgramExit{StopStatus()};
      }
      continue;
    }
    Fail(n < 0 ? errno : EIO);
  }
  flushed_bytes_ += buffer_.size();
  buffer_.clear();
}

void OutputFile::Fail(int error_number) {
  failed_ = true;
  buffer_.clear();
  // A log keeps its whole lines: what the completed flushes wrote.
  if (is_regular() && fd_ >= 0 && on_failure_ == OnFailure::kKeepWritten)
    (void)ftruncate(fd_, static_cast<off_t>(flushed_bytes_));
  if (error_number == EPIPE) throw ClosedReader(what_ + " " + path_ + ": nobody reads it any more");
  throw SinkError("cannot write " + what_ + " " + path_ + ": " + std::strerror(error_number));
}

void OutputFile::Commit() {
  if (done_) return;
  finishing_ = true;
  if (!failed_) {
    try {
      Flush();
    } catch (...) {
      Close();
      throw;
    }
  }
  Close();
}

// Ends the output: a regular file gets its name, unless it failed and keeps nothing.
void OutputFile::Close() {
  done_ = true;
  if (!owns_fd_ || fd_ < 0) return;
  if (failed_ && on_failure_ == OnFailure::kDiscard) {
    Abandon();
    return;
  }
  const int fd = std::exchange(fd_, -1);
  if (temp_path_.empty()) {
    if (close(fd) != 0 && errno != EINTR && !failed_) Fail(errno);
    return;
  }
  if (!CommitOutputFile(fd, temp_path_, path_) && !failed_) Fail(errno);
}

void OutputFile::Abandon() {
  done_ = true;
  buffer_.clear();
  if (owns_fd_ && fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
}

}  // namespace host
