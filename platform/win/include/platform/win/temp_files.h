// Temporary files: the stand-in of the platform's GetTempPath and GetTempFileName.
//
// GetTempPath is the folder named by TMPDIR, else /tmp, with a trailing '/'. GetTempFileName
// creates a new empty file "<prefix>XXXXXX.tmp" (six random characters) in a folder and returns
// its full path; the file is created with O_EXCL and mode 0600, so two callers in any processes
// never get the same name and nobody else can have made it first. The ".tmp" ending is kept
// so callers may swap it for another one. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace valdo::win {

std::string GetTempPath();

// directory "" means GetTempPath(). Throws std::system_error when no file can be created and
// std::invalid_argument for a prefix holding '/'.
std::string GetTempFileName(std::string_view directory, std::string_view prefix);

}  // namespace valdo::win
