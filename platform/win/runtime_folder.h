// The per-user runtime folder where window endpoints and pipes live as local sockets.
#pragma once

#include <string>

namespace valdo::win::runtime {

// $XDG_RUNTIME_DIR/valdo-systems, else <system temp folder>/valdo-systems-<uid>.
std::string Root();
std::string WindowsFolder();  // Root() + "/windows"
std::string PipesFolder();    // Root() + "/pipes"

// Creates the folders from Root() down to path (mode 0700) and checks each is a folder of
// this user that nobody else may enter; throws std::system_error (EACCES) when one is not.
void EnsurePrivateFolder(const std::string& path);

// An existing folder of this user that nobody else may enter (not a link).
bool IsPrivateFolder(int dirFd);

}  // namespace valdo::win::runtime
