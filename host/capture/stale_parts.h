// The temporary files of outputs (".NAME-XXXXXX.part") hold a lock for as long as their
// writer lives: a file whose lock is free was left by a writer that was killed (SIGKILL
// leaves no time to clean up), and the next run that writes in that folder removes it.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// The temporary name of an output, beside it: hidden, with six hex digits of its own.
std::string TemporaryPartName(const std::filesystem::path& target, unsigned attempt);

// Whether a file name has the form TemporaryPartName gives.
bool IsTemporaryPartName(const std::string& name);

// Removes, once a process for each folder, the temporary files in `folder` that are
// provably abandoned: of that form, regular, this user's, and not locked by a writer.
void RemoveAbandonedParts(const std::filesystem::path& folder);

}  // namespace host
