// A capture's output: a file name is only a file name, and what a reader finds there is
// whole. A regular file is written under a temporary name in the same folder and renamed
// over the name when it is complete, so a reader never sees half a file and two runs on one
// path never mix (the later one to finish wins). "-" is standard output; an existing FIFO
// or device is written to directly, never replaced or removed. The descriptor is never one
// of 0 to 2, whatever the process was started with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

class OutputFile {
 public:
  // What a failed regular file leaves: what was written up to the last whole Write
  // (a log, whose lines stay whole), or nothing (a picture, which is whole or absent).
  enum class OnFailure { kKeepWritten, kDiscard };

  // Opens `path` for writing; throws SinkError naming the file and the reason. `what`
  // names the capture in messages ("the frame log"). Blocks while a FIFO has no reader;
  // a stop signal ends that wait (pc::ProgramExit).
  OutputFile(std::string path, std::string what, OnFailure on_failure = OnFailure::kKeepWritten);
  // An output that was neither committed nor failed is committed when it goes, so that
  // the frames written so far are kept whichever way the run ended.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffers `bytes`; writes when the buffer is full (a regular file) or at once (a pipe,
  // FIFO, device or standard output). On an error throws SinkError (once:
  // a failed output ignores further writes), ClosedReader when nobody reads any more, or
  // pc::ProgramExit when a stop signal interrupted a blocked write.
  void Write(std::span<const std::uint8_t> bytes);
  void Write(const std::string& text);
  // Writes what is buffered, closes, and gives the file its name. Throws like Write. A
  // stop requested while the reader of a FIFO does not read gives up after a second.
  void Commit();
  // Drops the output: a temporary file is removed; a FIFO or device is closed.
  void Abandon();

  const std::string& path() const { return path_; }
  bool is_regular() const { return !temp_path_.empty(); }

 private:
  void Flush();
  [[noreturn]] void Fail(int error_number);
  void Close();

  std::string path_;
  std::string what_;
  std::string temp_path_;  // empty for standard output, FIFOs and devices
  int fd_ = -1;
  bool owns_fd_ = true;
  OnFailure on_failure_;
  bool failed_ = false;
  bool finishing_ = false;  // in Commit: a stop signal no longer ends the run from here
  bool done_ = false;
  std::uint64_t flushed_bytes_ = 0;  // written by completed flushes, which end on whole writes
  std::vector<std::uint8_t> buffer_;
};

// Opens `path` for writing on a descriptor of 3 or more, the standard safe form of every
// output a capture opens: regular files under a temporary name beside `path` (returned
// in `temp_path`), FIFOs and devices as they are. Returns -1 with errno set on failure.
int OpenOutputDescriptor(const std::string& path, std::string* temp_path);
// Gives a finished temporary file its name; returns false with errno set on failure.
bool CommitOutputFile(int fd, const std::string& temp_path, const std::string& path);

}  // namespace host
