// What a reader or a check found wrong with a file, and the two errors a command can end
// with: bad arguments (exit status 2) and bad data or a failed write (exit status 1).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace rdata {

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

// A bad command line: the message, then a hint to --help; exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input that cannot be converted, or an output that cannot be written; exit status 1.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "at byte N" for messages about binary files.
std::string AtByte(std::size_t offset);

}  // namespace rdata
