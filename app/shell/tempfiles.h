// The program's temporary files: every name lives in one folder of this process, made on
// first use below the user's temporary folder with mode 0700 ("dorvane-<pid>-XXXXXX"), and
// removed with everything in it at exit. So a second running instance never loses its files
// to this one's exit, and nobody else can create a name a caller is about to use.
// Thread-safe.
#pragma once

#include <string>

namespace dorvane {

// A new unique name in the process's folder, without extension: the empty file "<name>.tmp"
// is created and kept so the name stays reserved; callers append their own extension.
// Throws std::system_error when the folder or the file cannot be created.
std::string MakeTempFileName();

// The process's folder (created when needed), with a trailing '/'.
std::string ProcessTempFolder();

// Removes the folder and its content, if it was made; errors are ignored. Called at exit.
void RemoveProcessTempFolder() noexcept;

}  // namespace dorvane
