// The processes of a headless show: each started with its output in files, ended with
// the player whichever way the player ends (the kernel kills it when the player dies,
// even by SIGKILL), and reaped without blocking so that the player keeps watching for
// stop signals.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace retrace {

class PartProcess {
 public:
  // Starts `args` (args[0] the program) with standard output and error into the files;
  // false with the reason when it cannot. A process that has ended may be started again.
  bool Start(const std::vector<std::string>& args, const std::filesystem::path& out, const std::filesystem::path& err,
             std::string* error);
  // Kills and reaps a process still running.
  ~PartProcess();
  PartProcess() = default;
  PartProcess(const PartProcess&) = delete;
  PartProcess& operator=(const PartProcess&) = delete;

  bool running() const { return pid_ > 0 && !status_; }
  // Its exit status (128 + the signal that ended it), once it has ended.
  std::optional<int> status() const { return status_; }
  // The signal that killed it (it did not exit), once it has ended; 0 when it exited.
  int killed_by() const { return killed_by_; }
  pid_t pid() const { return pid_; }
  // Reaps it if it has ended; true when it has.
  bool Poll();
  void Signal(int signal) const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  int killed_by_ = 0;
};

}  // namespace retrace
