#include "host/capture/output_file.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/capture/output_descriptor.h"
#include "host/capture/sink_error.h"
#include "host/base/stop_signals.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// How long finishing an output waits for a reader that does not read, once a stop was asked.
constexpr auto kStopWriteTimeout = std::chrono::seconds(1);
// How often a write that cannot proceed looks whether a stop was asked for.
constexpr int kStopPollMs = 50;

bool StopAsked() { return StopSignal() != 0; }

}  // namespace

OutputFile::OutputFile(std::string path, std::string what, OnFailure on_failure)
    : path_(std::move(path)), what_(std::move(what)), on_failure_(on_failure) {
  buffer_.reserve(kBufferSize);
  if (path_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  try {
    descriptor_ = std::make_unique<OutputDescriptor>(path_, StopAsked);
  } catch (const SinkError& e) {
    done_ = true;
    if (StopAsked()) throw pc::ProgramExit{StopStatus()};
    throw SinkError("cannot write " + what_ + " " + e.what());
  }
  fd_ = descriptor_->fd();
}

OutputFile::~OutputFile() {
  if (!done_) Abandon();
}

bool OutputFile::is_regular() const { return descriptor_ && descriptor_->regular(); }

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

// Waits until the output can take more. A stop asked for meanwhile ends the run, or,
// while finishing, gives the reader a second before the rest is dropped.
void OutputFile::WaitUntilWritable() {
  const auto deadline = std::chrono::steady_clock::now() + kStopWriteTimeout;
  for (;;) {
    if (StopAsked()) {
      if (!finishing_) throw pc::ProgramExit{StopStatus()};
      if (std::chrono::steady_clock::now() >= deadline) {
        buffer_.clear();
        throw pc::ProgramExit{StopStatus()};
      }
    }
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, kStopPollMs) > 0) return;
  }
}

void OutputFile::Flush() {
  std::size_t written = 0;
  while (written < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // A FIFO whose reader is slow (descriptors of FIFOs do not block), or a stop signal
      // that interrupted a blocked write.
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(written));
      flushed_bytes_ += written;
      written = 0;
      WaitUntilWritable();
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
  if (is_regular() && on_failure_ == OnFailure::kKeepWritten)
    (void)ftruncate(fd_, static_cast<off_t>(flushed_bytes_));
  if (error_number == EPIPE) throw ClosedReader(what_ + " " + path_ + ": nobody reads it any more");
  if (!descriptor_) throw StandardOutputError(error_number);
  throw SinkError("cannot write " + what_ + " " + path_ + ": " + std::strerror(error_number));
}

void OutputFile::Commit() {
  if (done_) return;
  finishing_ = true;
  if (!failed_) {
    try {
      Flush();
    } catch (const pc::ProgramExit&) {
      // A reader that would not read while the run stopped: what it took is kept.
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
  if (!descriptor_) return;
  if (failed_ && on_failure_ == OnFailure::kDiscard) {
    descriptor_->Discard();
    return;
  }
  try {
    descriptor_->Commit();
  } catch (const SinkError& e) {
    if (failed_) return;  // already said
    failed_ = true;
    throw SinkError("cannot write " + what_ + " " + e.what());
  }
}

void OutputFile::Abandon() {
  done_ = true;
  buffer_.clear();
  if (descriptor_) descriptor_->Discard();
}

}  // namespace host
