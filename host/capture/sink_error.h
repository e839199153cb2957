#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/base/exit_status.h"

namespace host {

// A capture could not be written (disk full, folder gone): the run stops with a message.
class SinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whoever read an output has gone (a closed pipe): the run stops quietly, as a filter
// does, with kClosedReaderStatus.
class ClosedReader : public SinkError {
 public:
  using SinkError::SinkError;
};

// An output to standard output ("-") could not be written (closed, disk full): the run
// ends as when the program's own text cannot be written, with kOutputFailedStatus and the
// run's one message about standard output.
class StandardOutputError : public SinkError {
 public:
  explicit StandardOutputError(int error) : SinkError(std::strerror(error)), error_number(error) {}
  int error_number;
};

}  // namespace host
