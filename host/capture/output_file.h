// A capture's buffered output, on an OutputDescriptor: a file name is only a file name,
// and what a reader finds there is whole (a regular file takes its name when committed;
// an existing FIFO or device is written as it is). "-" is standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace host {

class OutputDescriptor;

class OutputFile {
 public:
  // What a failed regular file leaves: what was written up to the last whole Write
  // (a log, whose lines stay whole), or nothing (a picture, which is whole or absent).
  enum class OnFailure { kKeepWritten, kDiscard };

  // Opens `path` for writing; throws SinkError naming the capture (`what`, "the frame
  // log"), the file and the reason. Waits while a FIFO has no reader; a stop signal ends
  // that wait (pc::ProgramExit).
  OutputFile(std::string path, std::string what, OnFailure on_failure = OnFailure::kKeepWritten);
  // An output neither committed nor failed is dropped: only Commit publishes a file.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffers `bytes`; writes when the buffer is full (a regular file) or at once (a pipe,
  // FIFO, device or standard output). On an error throws SinkError (once: a failed output
  // ignores further writes), ClosedReader when nobody reads any more, or pc::ProgramExit
  // when a stop signal arrived while the output could not take more.
  void Write(std::span<const std::uint8_t> bytes);
  void Write(const std::string& text);
  // Writes what is buffered, closes, and gives a regular file its name. Throws like
  // Write. Once a stop was asked for, a reader that does not read gets a second.
  void Commit();
  // Drops the output: a temporary file is removed; a FIFO or device is closed.
  void Abandon();

  const std::string& path() const { return path_; }

 private:
  bool is_regular() const;
  void Flush();
  void WaitUntilWritable();
  [[noreturn]] void Fail(int error_number);
  void Close();

  std::string path_;
  std::string what_;
  OnFailure on_failure_;
  std::unique_ptr<OutputDescriptor> descriptor_;  // null for standard output
  int fd_ = -1;
  bool failed_ = false;
  bool finishing_ = false;  // in Commit: a stop signal no longer ends the run from here
  bool done_ = false;
  std::uint64_t flushed_bytes_ = 0;  // written by completed flushes, which end on whole writes
  std::vector<std::uint8_t> buffer_;
};

}  // namespace host
