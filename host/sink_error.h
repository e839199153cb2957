#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A capture could not be written (disk full, folder gone): the run stops with a message.
class SinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
