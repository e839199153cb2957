#include "host/capture/output_names.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace host {

namespace {

namespace fs = std::filesystem;

// A name with nothing before its extension (".mp4", "runs/.mkv") is a hidden file with
// no extension, which the video's container could not come from.
bool HasStem(const std::string& name) {
  const fs::path file = fs::path(name).filename();
  if (file.empty() || file == "." || file == "..") return false;
  return file.string().front() != '.' || !file.extension().empty();
}

// What a name stands for: its file's identity when it exists (so that two spellings or
// a link meet), else the absolute, normal form of its name.
struct Identity {
  std::optional<std::pair<dev_t, ino_t>> inode;
  fs::path path;
  bool operator==(const Identity& o) const { return inode ? inode == o.inode : !o.inode && path == o.path; }
};

Identity IdentityOf(const std::string& name) {
  Identity id;
  struct stat st {};
  if (name == "-") {
    if (fstat(1, &st) == 0 && S_ISREG(st.st_mode)) id.inode = std::make_pair(st.st_dev, st.st_ino);
    else id.path = "-";
    return id;
  }
  if (stat(name.c_str(), &st) == 0) {
    id.inode = std::make_pair(st.st_dev, st.st_ino);
    return id;
  }
  std::error_code ec;
  id.path = fs::weakly_canonical(fs::absolute(name, ec), ec).lexically_normal();
  if (ec) id.path = fs::path(name).lexically_normal();
  return id;
}

}  // namespace

std::string CheckOutputNames(const OutputNames& names) {
  if (!names.record.empty() && !HasStem(names.record))
    return "--record " + names.record + ": the file needs a name before its extension";
  if (!names.frame_log.empty() && names.frame_log != "-" && fs::path(names.frame_log).filename().empty())
    return "--frame-log " + names.frame_log + ": not a file name";
  struct Named {
    const char* option;
    const std::string& name;
  };
  std::vector<Named> files;
  if (!names.frame_log.empty()) files.push_back({"--frame-log", names.frame_log});
  if (!names.record.empty()) files.push_back({"--record", names.record});
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // A FIFO or a device may be meant to take both (a terminal); only a file is lost.
      struct stat st {};
      const bool special = files[i].name != "-" && stat(files[i].name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
      if (!special && IdentityOf(files[i].name) == IdentityOf(files[j].name))
        return std::string(files[i].option) + " and " + files[j].option + " name one file (" + files[j].name +
               "): each capture needs a file of its own";
    }
  }
  if (!names.frames_dir.empty()) {
    for (const Named& f : files) {
      if (f.name == "-") continue;
      if (IdentityOf(f.name) == IdentityOf(names.frames_dir))
        return std::string(f.option) + " " + f.name + " is the --frames folder";
    }
  }
  return {};
}

}  // namespace host
