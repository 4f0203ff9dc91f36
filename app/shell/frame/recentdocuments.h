// The desktop's recent documents: the freedesktop.org store of recently used files
// ($XDG_DATA_HOME/recently-used.xbel, ~/.local/share without it) that file choosers and
// launchers read, where the platform keeps its shell's recent documents.
//
// A file goes in as a file: URI, with this program as the application that used it; an entry
// of the same file is replaced, every other entry is kept as it stands. A store that cannot be
// read as one is started anew. The file is replaced whole (a new file renamed over it), so a
// reader never sees half of it. User-interface thread.
#pragma once

#include <string>

namespace dorvane {

// Throws std::runtime_error naming the store when it cannot be written.
void AddToRecentDocuments(const std::string& filePath);

}  // namespace dorvane
