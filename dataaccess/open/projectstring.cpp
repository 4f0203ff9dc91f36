#include "open/projectstring.h"

#include <algorithm>

#include "platform/text/utf.h"

namespace tessaly::ProjectString {

namespace {

constexpr std::string_view kServerMark = " --- ";
// The items that may follow a file path; a ";" elsewhere belongs to the path itself.
constexpr std::string_view kPathItems[] = {";DorvaneRoot=", ";User=", ";Password="};

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && valdo::text::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

bool IsPasswordKey(std::string_view key) {
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  return valdo::text::EqualsNoCase(key, "Password") || valdo::text::EqualsNoCase(key, "Pwd");
}

}  // namespace

bool IsServerString(std::string_view projectString) { return projectString.find(kServerMark) != std::string_view::npos; }

std::string FilePath(std::string_view projectString) {
  if (IsServerString(projectString)) return std::string(projectString);
  size_t end = projectString.size();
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
  return !IsServerString(projectString) && EndsWithNoCase(FilePath(projectString), ".qtl");
}

std::string MakeConnectionString(std::string_view s) {
  size_t mark = s.find(kServerMark);
  if (mark == std::string_view::npos) return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + std::string(s);
  size_t connect = s.find("Connect=", mark);
  if (connect == std::string_view::npos) return {};
  return std::string(s.substr(connect + 8));
}

std::string MaskPasswords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t start = 0;;) {
    size_t end = text.find(';', start);
    std::string_view item = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // "Connect=" opens the database's own items: its first item follows it directly.
    size_t keyAt = 0;
    while (valdo::text::EqualsNoCase(item.substr(keyAt, 8), "Connect=")) keyAt += 8;
    size_t eq = item.find('=', keyAt);
    if (eq != std::string_view::npos && IsPasswordKey(item.substr(keyAt, eq - keyAt)))
      out.append(item.substr(0, eq + 1)).append("****");
    else
      out.append(item);
    if (end == std::string_view::npos) break;
    out.push_back(';');
    start = end + 1;
  }
  return out;
}

}  // namespace tessaly::ProjectString
