// What a reader found wrong with a file, and the error of data a format cannot hold.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace formats {

// A rule a file breaks (a fault) or something that works but is likely unintended (a
// warning). `where` names the place: "byte 130", "polygon 4 at byte 212", "line 17".
struct Finding {
  enum class Kind { kFault, kWarning };
  Kind kind = Kind::kFault;
  std::string where;
  std::string what;
};

class Findings {
 public:
  void Fault(std::string where, std::string what);
  void Warning(std::string where, std::string what);
  const std::vector<Finding>& All() const { return all_; }
  bool HasFaults() const;
  // "where: what" of the first fault, for a one-line refusal.
  std::string FirstFault() const;

 private:
  std::vector<Finding> all_;
};

// Data that cannot be written in a format or read from a file, or a file that cannot be
// read or written.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "byte N" for messages about binary files.
std::string AtByte(std::size_t offset);

}  // namespace formats
