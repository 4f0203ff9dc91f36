/*
 * Tells server strings from file paths by one mark, and from that derives the path, whether a
 * direct connection is allowed and the connection string. The extension tests go through FilePath
 * first, so items behind a path do not hide its ending.
 */
#include "open/projectstring.h"

#include <algorithm>

#include "platform/text/connectionstring.h"
#include "platform/text/utf.h"

namespace tessaly::ProjectString {

namespace {

constexpr std::string_view kServerMark = " --- ";
// The items that may follow a file path; a ";" elsewhere belongs to the path itself.
constexpr std::string_view kPathItems[] = {";DorvaneRoot=", ";User=", ";Password="};

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && valdo::text::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

bool IsServerString(std::string_view projectString) { return projectString.find(kServerMark) != std::string_view::npos; }

std::string FilePath(std::string_view projectString) {
  if (IsServerString(projectString)) return std::string(projectString);
  size_t end = projectString.size();
  // An item not found gives npos, the largest size_t, which min ignores; "a;b.qtl;User=x" is cut
  // at 7 to "a;b.qtl".
  for (std::string_view item : kPathItems) end = std::min(end, projectString.find(item));
  return std::string(projectString.substr(0, end));
}

bool CanUseDirectConnection(std::string_view projectString) {
  if (projectString.find(" --- ;Connect=Cloud=") != std::string_view::npos) return false;
  if (projectString.find(";ConnectEx=") != std::string_view::npos) return false;
  std::string path = FilePath(projectString);
  return !EndsWithNoCase(path, ".ftlp") && !EndsWithNoCase(path, ".qtl") && !EndsWithNoCase(path, ".qtlx");
}

bool NeedsJournalCheck(std::string_view projectString) {
  // A path ending in ".qtlx" does not match, since its last four characters are "qtlx".
  return !IsServerString(projectString) && EndsWithNoCase(FilePath(projectString), ".qtl");
}

std::string MakeConnectionString(std::string_view s) {
  size_t mark = s.find(kServerMark);
  if (mark == std::string_view::npos) return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + std::string(s);
  // Searching from the mark on skips a "Connect=" within the name; the 8 added below is the length
  // of "Connect=".
  size_t connect = s.find("Connect=", mark);
  if (connect == std::string_view::npos) return {};
  return std::string(s.substr(connect + 8));
}

std::string MaskPasswords(std::string_view text) { return valdo::text::MaskPassword(text, "****"); }

}  // namespace tessaly::ProjectString
