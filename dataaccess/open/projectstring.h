// The project string an open is given: a project file path, or a server connection string of
// the modelling tool ("<name> --- <item>;<item>…" whose item "Connect=" runs to the end), either
// possibly carrying the library's item ";DorvaneRoot=<root>". Pure text functions.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::ProjectString {

// Contains " --- ".
bool IsServerString(std::string_view projectString);
// The file a file path names: the text before the first of the items that follow a path
// (";DorvaneRoot=", ";User=", ";Password="); a ";" anywhere else is part of the file's name. A
// server string unchanged.
std::string FilePath(std::string_view projectString);
// A direct connection is allowed: not a cloud or ConnectEx server string, and no SQLite or
// Firebird project file (".qtl", ".qtlx", ".ftlp" in any case).
bool CanUseDirectConnection(std::string_view projectString);
// The file must be checked for a "-journal" beside it: it ends in ".qtl" in any case.
bool NeedsJournalCheck(std::string_view projectString);
// The ADO connection string of the direct connection: a file path in the Jet provider's form;
// for a server string the text after the first "Connect=" behind " --- ".
std::string MakeConnectionString(std::string_view toolConnectionString);
// The text with the value of every "Password=" and "Pwd=" item (any case, a quoted value whole)
// replaced by "****", as every log of a connection string shows it.
std::string MaskPasswords(std::string_view connectionString);

}  // namespace tessaly::ProjectString
