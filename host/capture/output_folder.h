// The one rule for where every output goes (--frames, --frame-log, --record): into a
// folder that is there. No folder is made above an output; --frames DIR makes DIR itself,
// as writing a file makes the file.
#pragma once

#include <string>

namespace host {

// What keeps `path` (an output file, or the frames' own folder) from being written in its
// folder: "cannot write out/x.mp4: there is no folder out"; "" when nothing does, and for
// "-" (standard output).
std::string OutputFolderProblem(const std::string& path);

}  // namespace host
