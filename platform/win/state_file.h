// Small files of the session in the runtime folder that every process reads and replaces whole
// (the clipboard, the window state): a change holds the exclusive lock of "<name>.lock", writes
// "<name>.new" and renames it over "<name>", so a reader never sees half a file and two writers
// never mix theirs. Readers take no lock. Thread-safe.
#pragma once

#include <functional>
#include <string>

namespace valdo::win::runtime {

// The bytes of "<Root()>/<name>"; empty when there is no such file. Throws std::system_error
// when it cannot be read.
std::string ReadStateFile(const std::string& name);

// Replaces the file with change(its bytes now), under the lock; throws std::system_error
// (naming `what`) when the runtime folder or the files cannot be used.
void EditStateFile(const std::string& name, const std::string& what,
                   const std::function<std::string(const std::string&)>& change);
// The same without reading the old bytes.
void ReplaceStateFile(const std::string& name, const std::string& what, const std::string& bytes);

}  // namespace valdo::win::runtime
