/*
 * Finds a data file by trying the folders of g_search in order, and keeps at most one fault for
 * each file name. Both open functions hand their own open call to OpenSearching, which picks the
 * path or reports the miss through Record. The search path, the faults and the listener are shared
 * by the whole process.
 */
#include "pc/data_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace pc {

namespace {

// The runtime's search path, as a DOS PATH would be: set once by the host.
DataSearch g_search;
std::vector<DataFault> g_faults;
std::function<void(const DataFault&)> g_listener;

// The first fault of a file wins: a later one with the same name is dropped, and the listener is
// not called again.
void Record(const std::string& file, std::string message) {
  for (const DataFault& f : g_faults)
    if (f.file == file) return;
  g_faults.push_back({file, std::move(message)});
  if (g_listener) g_listener(g_faults.back());
}

template <class Open>
auto OpenSearching(const char* name, Open open) -> decltype(open("")) {
  const std::string file = name ? name : "";
  if (file.empty() || file.find('/') != std::string::npos || g_search.folders.empty()) return open(file.c_str());
  for (const std::filesystem::path& folder : g_search.folders) {
    const std::string path = (folder / file).string();
    // A name that is there (a file, a folder, a broken link) is opened, and fails as before.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    // The first folder holding the name decides: if opening fails there, later folders are not
    // tried and no fault is recorded here.
    return open(path.c_str());
  }
  // Each folder once (the current folder may be the program's own).
  std::vector<std::string> searched;
  std::string where;
  for (const auto& folder : g_search.folders) {
    std::error_code ec;
    const auto shown = std::filesystem::weakly_canonical(folder, ec);
    const std::string name = (ec ? folder : shown).string();
    if (std::find(searched.begin(), searched.end(), name) != searched.end()) continue;
    searched.push_back(name);
    where += (where.empty() ? "" : ", ") + name;
  }
  ReportMissingDataFile(file, where);
  // Set after the report, since the listener and the file system calls before it may change errno.
  errno = ENOENT;
  return open("");
}

}  // namespace

// Dropping the old faults lets a name be reported again under the new folders; the listener stays
// in place.
void SetDataSearch(DataSearch search) {
  g_search = std::move(search);
  g_faults.clear();
}

void ReportMissingDataFile(const std::string& file, const std::string& searched) {
  Record(file, "data file " + file + " not found in " + searched);
}

void ReportDamagedDataFile(const std::string& file, const std::string& why) {
  Record(file, "data file " + file + " cannot be used: " + why);
}

const std::vector<DataFault>& DataFaults() { return g_faults; }

void SetDataFaultListener(std::function<void(const DataFault&)> listener) { g_listener = std::move(listener); }

std::FILE* OpenDataFile(const char* name, const char* mode) {
  return OpenSearching(name, [mode](const char* path) -> std::FILE* {
    if (*path == '\0') return nullptr;
    return std::fopen(path, mode);
  });
}

int OpenDataFd(const char* name, int flags) {
  return OpenSearching(name, [flags](const char* path) -> int {
    if (*path == '\0') {
      errno = ENOENT;
      return -1;
    }
    return open(path, flags);
  });
}

}  // namespace pc
