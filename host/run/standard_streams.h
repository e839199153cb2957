// The process's standard output and standard error as the run sees them: the program's
// text screen and the host's messages. A run never lets another file take their
// descriptors, and a failed write to them is a failed run.
#pragma once

#include <string>

namespace host {

// Puts a stand-in on any of descriptors 0 to 2 that the process was started without, so
// that no file opened later lands there (and the program's text in it). A stand-in for
// standard output or error fails every write, which the end of the run reports.
void GuardStandardStreams();

// Flushes standard output. Returns the run's status given its status so far: a closed
// reader gives kClosedReaderStatus, quietly; any other failure says so on standard error
// and gives 1 unless the status already says the run failed.
int CheckStandardOutput(int status, const std::string& program_name);

// Says, once a run, that standard output cannot be written ("it is closed", or the
// system's reason `error`), and gives the status of a run that could not write it.
int StandardOutputFailed(const std::string& program_name, int error);

}  // namespace host
