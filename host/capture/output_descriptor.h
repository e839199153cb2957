// A capture's output, opened by the host itself (never through a library that might
// read the name as a URL), on a descriptor of at least 3 so that it can never become
// standard input, output or error.
//   - A regular file (or a new one) is written under a temporary name in the same folder
//     and renamed over the name by Commit(): a reader never sees half a file, and of two
//     runs writing one name the later to finish wins, whole.
//   - An existing FIFO or device is written directly and never removed. A FIFO is opened
//     once it has a reader, without blocking (the descriptor stays non-blocking).
//   - /dev/stdout, /dev/stderr, /dev/fd/N (and /proc/self/fd/N) are written where that
//     descriptor points, as "-" is: a regular file there is written through a copy of
//     the descriptor, in place, never renamed over.
#pragma once

#include <functional>
#include <string>

namespace host {

class OutputDescriptor {
 public:
  // Throws SinkError("PATH: reason") when the file cannot be opened. `stop_requested` is
  // asked while waiting for a FIFO's reader; true gives the wait up.
  OutputDescriptor(const std::string& path, const std::function<bool()>& stop_requested);
  ~OutputDescriptor();  // removes an uncommitted temporary file
  OutputDescriptor(const OutputDescriptor&) = delete;
  OutputDescriptor& operator=(const OutputDescriptor&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool regular() const { return regular_; }

  // Closes the descriptor and, for a regular file, renames it into place. Throws SinkError.
  void Commit();
  // Closes the descriptor and removes the temporary file, if any.
  void Discard();

 private:
  std::string path_;
  std::string temporary_;  // empty for a FIFO or device, and once committed
  bool regular_ = false;   // written under a temporary name
  int fd_ = -1;
};

// Moves `fd` to a descriptor >= 3 (closing the original) if it is one of 0 to 2.
int AboveStandardStreams(int fd);

}  // namespace host
