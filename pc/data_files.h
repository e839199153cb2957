// Where the programs' data files are found: the folders the host names, in order (by
// default the current folder first, as the programs expect). A name with a folder in it
// is opened as it is. A file found nowhere is recorded as a data fault naming the
// folders searched; the program then sees the failed open it always handled. A file the
// program's loader rejects is recorded the same way, by the loader. The host says what
// was recorded where the user looks, and the run ends with a failure status.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pc {

struct DataSearch {
  std::vector<std::filesystem::path> folders;  // empty: the current folder only
  std::string program;                         // names the program in the report
};

void SetDataSearch(DataSearch search);

struct DataFault {
  std::string file;
  std::string message;  // "data file NAME not found in ...", "data file NAME cannot be used: why"
};

// A data file the program cannot use: recorded once a file, and passed to the listener.
void ReportMissingDataFile(const std::string& file, const std::string& searched);
void ReportDamagedDataFile(const std::string& file, const std::string& why);
// Every fault so far, in order.
const std::vector<DataFault>& DataFaults();
// Called with each new fault as it is recorded (a part served to a player tells it).
void SetDataFaultListener(std::function<void(const DataFault&)> listener);

// std::fopen and POSIX open of a data file.
std::FILE* OpenDataFile(const char* name, const char* mode);
int OpenDataFd(const char* name, int flags);

}  // namespace pc
