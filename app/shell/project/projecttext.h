// Rules of opening, closing and creating projects that need no window: the clean-up of a
// project text, the check of the status options, which base and sample file a library version
// takes, the checks of Copy Base Project, the copy of a base file, the write test of a folder
// and the reader of the modelling tool's recent server connections.
//
// Project texts are a file path, a named connection ("name --- DBType=...") or a connection
// string ("DBType=<n>;Connect=..."). Paths use '/'; the program folder ends in '/'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// Separates the name of a named connection from its connection string.
inline constexpr std::string_view kNamedConnectionSeparator = " --- ";

// A named connection that the recent list stored with the program folder in front loses it;
// a connection string of DBType 8 becomes its ";Data Source=" value, of DBType 9 and 11 its
// ";SRC=" value, each up to the next ";" (unchanged when the key or that ";" is missing).
std::string CleanProjectText(const std::string& text, const std::string& programFolder);

// The status options of an open project, checked against its status and type names.
enum class StatusCheck { Consistent, Inconsistent };
struct StatusOptions {
  std::string initialStatus, finishStatus, approveStatus, initialType;
};
StatusCheck CheckStatusOptions(const StatusOptions& options, const std::vector<std::string>& statusNames,
                               const std::vector<std::string>& typeNames);
// What OpenProject does after the check: nothing, message 271 and the options sheet (the user
// may edit options), or message 228 and the project closed.
enum class StatusOutcome { Keep, AskToConfigure, Refuse };
StatusOutcome StatusOutcomeFor(StatusCheck check, bool hasOptionPermission);

// The base file of New Project for the chosen file's extension (the text after its last
// "."), the library version and the SysML choice.
std::string NewProjectBaseFile(int32_t libraryVersion, const std::string& chosenPath, bool sysML);
// The default base file of Copy Base Project, and the sample project's file name.
std::string DefaultBaseFile(int32_t libraryVersion);
std::string SampleProjectFile(int32_t libraryVersion);

// The text after the last "." of the file name ("" when it has none).
std::string FileExtension(const std::string& path);

// The project files made here are SQLite files (.qtlx, .qtl): the tool on this platform opens no
// other kind. Of a file dialog's filter ("description|pattern|...||"), the entries whose patterns
// name only those kinds; whether the 1-based entry of a filter is one for SysML projects (by its
// description, whatever entries were left out before it); whether a path names a kind that
// cannot be made here; and the refusal of such a path, told to the user (true when refused).
std::string ProjectKindsMadeHere(const std::string& filter);
bool IsSysMLFilterEntry(const std::string& filter, int index);
bool IsKindNotMadeHere(const std::string& path);
bool RefuseKindNotMadeHere(const std::string& path);

// Copy Base Project's checks on "Create Project": 0 when the dialog may end, else the message
// id (608 a text empty, 355 extensions differ, 506 the base cannot be read, 561 the new file
// exists). fullNewPath receives the full path of the new file (".tlpx" added when it has no
// extension).
uint32_t CheckCopyBaseProject(const std::string& newPath, const std::string& basePath, std::string& fullNewPath);

// Copies the base file to the new path (never over an existing file) and clears a read-only
// attribute of the copy; false after showing message 608, 506, 561 or 714.
bool CreateNewProject(const std::string& newPath, const std::string& basePath);

// Whether the current user may create files in the folder: a file is created and removed
// there, so the answer holds for every user, the superuser included.
bool GetACLAccess(const std::string& folder);

// The texts of the modelling tool's "ModelHistory" value: entries marked by FF FE FF and a
// length byte, each UTF-16 text bounded by the value's end; only named connections are kept.
std::vector<std::string> ReadModelHistory(std::string_view bytes);

}  // namespace dorvane
