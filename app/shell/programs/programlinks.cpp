#include "shell/programs/programlinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "platform/text/connectionstring.h"
#include "resources/stringtable.h"
#include "platform/text/utf.h"

namespace dorvane {

namespace {

constexpr std::string_view kServerSeparator = " --- ";
constexpr size_t kMaxExpandedPath = 4096;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The local path of a "file:" URL: no host or "localhost", an absolute path, escapes decoded;
// none for another machine's file or a malformed escape.
std::optional<std::string> LocalPathOfFileUrl(const std::string& url) {
  std::string rest = url.substr(5);
  if (rest.rfind("//", 0) == 0) {
    size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = Lower(rest.substr(2, slash - 2));
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(rest[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

}  // namespace

std::optional<size_t> WordBookmarkDocumentEnd(const std::string& path) {
  const std::string lower = Lower(path);
  for (std::string_view mark : {".doc#", ".docx#"}) {
    size_t at = lower.find(mark, 1);
    if (at != std::string::npos) return at + mark.size() - 1;
  }
  return std::nullopt;
}

BookmarkLink SplitBookmarkLink(const std::string& link) {
  size_t hash = link.rfind('#');
  if (hash == std::string::npos) return {link, ""};
  return {link.substr(0, hash), link.substr(hash + 1)};
}

bool IsServerProject(const std::string& projectString) { return projectString.find(kServerSeparator) != std::string::npos; }

std::string ProjectFileFolder(const std::string& projectString) {
  if (IsServerProject(projectString)) return "";
  size_t slash = projectString.find_last_of('/');
  return slash == std::string::npos ? "" : projectString.substr(0, slash + 1);
}

std::optional<std::string> ExpandPercentReferences(
    const std::string& path, const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  std::string out;
  size_t at = 0;
  while (at < path.size()) {
    size_t open = path.find('%', at);
    size_t close = open == std::string::npos ? std::string::npos : path.find('%', open + 1);
    if (close == std::string::npos) {
      out.append(path, at);
      break;
    }
    out.append(path, at, open - at);
    std::string name = path.substr(open + 1, close - open - 1);
    std::optional<std::string> value = name.empty() ? std::nullopt : lookup(name);
    if (value) {
      out += *value;
      at = close + 1;
    } else {
      // Not a reference: the "%" stays and the next one may open one.
      out += '%';
      at = open + 1;
    }
  }
  if (out.size() > kMaxExpandedPath) return std::nullopt;
  return out;
}

FileItemAction ClassifyFileItem(const std::string& path, const std::string& workingFolder, std::string* resolved) {
  // A scheme is two or more letters before ":", so "C:" of a Windows path is none.
  size_t colon = path.find(':');
  if (colon != std::string::npos && colon >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) &&
      std::all_of(path.begin(), path.begin() + static_cast<long>(colon), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      })) {
    if (resolved) *resolved = path;
    const std::string scheme = Lower(path.substr(0, colon));
    // A local file by another name: the same checks as its path.
    if (scheme == "file") {
      std::optional<std::string> local = LocalPathOfFileUrl(path);
      return local ? ClassifyFileItem(*local, "", resolved) : FileItemAction::RefuseLink;
    }
    for (const char* allowed : {"http", "https", "ftp", "mailto"})
      if (scheme == allowed) return FileItemAction::OpenLink;
    return FileItemAction::RefuseLink;
  }
  std::filesystem::path file = path;
  if (file.is_relative() && !workingFolder.empty()) file = std::filesystem::path(workingFolder) / file;
  if (resolved) *resolved = file.string();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return FileItemAction::MissingFile;
  if (S_ISDIR(st.st_mode)) return FileItemAction::OpenFile;
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || valdo::text::EndsWithNoCase(file.string(), ".desktop"))
    return FileItemAction::ConfirmFile;
  return FileItemAction::OpenFile;
}

int StartErrorCode(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    default: return error;
  }
}

std::string LumilogProjectLine(const std::string& projectString) {
  if (projectString.empty()) return "CMainFrame::OnLumilog m_strCurrentFilePath is empty";
  return "CMainFrame::OnLumilog start = " + valdo::text::MaskPassword(projectString);
}

std::string BuildCheckAddress(const std::string& host, int build) {
  return FormatText("http://%s/support/checknewbuild.cgi?b=%03d", host.c_str(), build);
}

}  // namespace dorvane
