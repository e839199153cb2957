// A folder for the files of a headless show's processes, removed with everything in it.
// It holds a lock for as long as its player lives, so that a later show can remove the
// folder of a player that was killed (SIGKILL leaves no time to clean up).
#pragma once

#include <filesystem>

namespace retrace {

class WorkFolder {
 public:
  // Makes .retrace-work-XXXXXX in `parent`, first removing those there whose player is
  // gone; throws SinkError when it cannot.
  explicit WorkFolder(const std::filesystem::path& parent);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  void Remove();

  std::filesystem::path path_;
  int lock_ = -1;
};

}  // namespace retrace
