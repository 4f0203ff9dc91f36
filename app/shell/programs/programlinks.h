// The rules of starting the companion programs and opening linked files, without a window:
// which links go to the bookmark viewer and how they split, the working folders, which file
// items may be opened and which need the user's confirmation, and the texts the log shows.
// Project strings are a file path or "<name> --- <connection string>". Pure functions.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace dorvane {

// A link "<document>.doc#<bookmark>" or ".docx#" (case ignored, after the first character):
// the length of the document part; none for any other path.
std::optional<size_t> WordBookmarkDocumentEnd(const std::string& path);

// A bookmark link split at its last "#".
struct BookmarkLink {
  std::string document;
  std::string bookmark;
};
BookmarkLink SplitBookmarkLink(const std::string& link);

bool IsServerProject(const std::string& projectString);
// The project file's folder with its trailing '/'; "" for a server project or a bare name.
std::string ProjectFileFolder(const std::string& projectString);

// Expands "%NAME%" references from the lookup (unknown names stay as written); "$" and "~"
// are left alone. A result longer than 4096 characters gives none.
std::optional<std::string> ExpandPercentReferences(const std::string& path,
                                                   const std::function<std::optional<std::string>(const std::string&)>& lookup);

// What ExecFileItem may do with a file item's address.
enum class FileItemAction {
  OpenLink,       // an http, https, ftp or mailto address
  RefuseLink,     // any other scheme (it could start a program), or another machine's file: URL
  OpenFile,       // a local file (or folder)
  ConfirmFile,    // a local file that is a program or a desktop entry: ask first
  MissingFile,
};
// `path` is expanded; relative paths are taken from `workingFolder` (may be ""). A file: URL
// of this machine is its local path, classified and resolved as such.
FileItemAction ClassifyFileItem(const std::string& path, const std::string& workingFolder, std::string* resolved);

// The platform's start-error numbers the messages show (2 not found, 3 path not found,
// 5 access denied), from an errno.
int StartErrorCode(int error);

// The project line of the log monitor's state block.
std::string LumilogProjectLine(const std::string& projectString);

// The build-check page.
std::string BuildCheckAddress(const std::string& host, int build);

}  // namespace dorvane
