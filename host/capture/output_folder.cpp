#include "host/capture/output_folder.h"

#include <filesystem>

namespace host {

std::string OutputFolderProblem(const std::string& path) {
  if (path == "-") return {};
  // A folder's name may end in slashes ("--frames out/"): its own folder is above them.
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  if (folder.empty()) return {};  // the current folder
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(folder, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return "cannot write " + path + ": there is no folder " + folder.string();
  if (!ec && status.type() != std::filesystem::file_type::directory)
    return "cannot write " + path + ": " + folder.string() + " is not a folder";
  return {};  // there (or unreadable: opening the output says why)
}

}  // namespace host
