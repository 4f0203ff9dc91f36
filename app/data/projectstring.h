// The rules by which the program tells project strings apart and works on them.
//
// A project string names a project: a project file path, the path of a shortcut file that
// holds a project string, or a repository connection string ("<name> --- <fields>"). A file
// path may carry the login fields the modelling tool reads behind it (";User=", ";Password=").
// The shortcut format ("TLConnectString:" as the first line in UTF-16LE, no byte-order mark) is
// a file format of the modelling tool: the program reads such files and never writes them.
//
// Passwords never reach a log: the masked form is the platform's MaskPassword with "xxx".
// User-interface thread; the functions touch no state but the file they read and the log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

// The string contains " --- ".
bool IsConnectionString(std::string_view projectString);

// The last characters of the whole string equal the ending, ignoring case (".QTLX", ".DVE").
bool HasProjectEnding(std::string_view projectString, std::string_view ending);

// The file that a file path names: the text before the login fields the tool reads behind it.
std::string ProjectFilePath(std::string_view projectString);

// The log line of a project string: "FilePath = " and the string with every password value
// shown as "xxx".
std::string MaskedProjectStringLine(std::string_view projectString);

// The string with the password the user entered: the value of its password field number
// `field` (from 0; the last one when there are fewer) replaced, or ";Password=" and the value
// appended when it has none. The value is quoted when it holds ";" or '"', so it cannot add
// fields.
std::string SubstitutePassword(std::string_view projectString, std::string_view password, size_t field = 0);

// The number of the first password field with an empty value (as the recent-file list keeps
// every one); none when every field has a value.
std::optional<size_t> FirstEmptyPasswordField(std::string_view projectString);

// The caption text: of a file path its file (ProjectFilePath), of a connection string the part
// before " --- " (when it stands after the first character); then the part after the last "\"
// or "/" (when one stands after the first character), with any password value left as "xxx".
std::string ProjectDisplayName(std::string_view projectString);

// Shortcut resolution. A connection string is its own effective string. A file that starts
// with an ASCII letter and whose first line reads "TLConnectString:<target>" gives the target
// (carriage returns dropped); a file target must exist. Anything else is a project file. A
// file that cannot be opened, or a missing target, shows message 506 with that path, logs
// "CDorvaneData::Open File Not Found ERROR END [...]" and answers false. A read error is
// logged and leaves the effective string as it was.
bool ResolveProjectShortcut(const std::string& projectString, std::string& effective);

}  // namespace dorvane
