// Where the programs' data files are found: the folders the host names, in order (by
// default the current folder first, as the programs expect). A name with a folder in it
// is opened as it is. A file found nowhere is reported once on standard error, naming
// the folders searched; the program then sees the failed open it always handled.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pc {

struct DataSearch {
  std::vector<std::filesystem::path> folders;  // empty: the current folder only
  std::string program;                         // names the program in the report
};

void SetDataSearch(DataSearch search);

// std::fopen and POSIX open of a data file.
std::FILE* OpenDataFile(const char* name, const char* mode);
int OpenDataFd(const char* name, int flags);

}  // namespace pc
