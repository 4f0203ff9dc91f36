#include "shell/project/projecttext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace fs = std::filesystem;

namespace {

// The value of key (searched from `from` on) up to the next ";"; false when the key or the
// ";" after it is missing.
bool ValueUpToSemicolon(const std::string& text, const std::string& key, size_t from, std::string& value) {
  size_t at = text.find(key, from);
  if (at == std::string::npos) return false;
  size_t start = at + key.size();
  size_t end = text.find(';', start);
  if (end == std::string::npos) return false;
  value = text.substr(start, end - start);
  return true;
}

void ShowMessage(uint32_t id, const std::string& argument = {}) {
  std::string format = ResourceString(id);
  ShowMessageBox(argument.empty() && format.find("%s") == std::string::npos ? format
                                                                              : FormatText(format.c_str(), argument.c_str()));
}

bool Readable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return file;
}

}  // namespace

std::string CleanProjectText(const std::string& text, const std::string& programFolder) {
  std::string result = text;
  if (result.find(kNamedConnectionSeparator) != std::string::npos && !programFolder.empty() &&
      result.compare(0, programFolder.size(), programFolder) == 0)
    result.erase(0, programFolder.size());
  size_t db = result.find("DBType=");
  if (db == std::string::npos) return result;
  size_t numberStart = db + 7;
  size_t numberEnd = result.find(';', numberStart);
  if (numberEnd == std::string::npos) return result;
  int type = std::atoi(result.substr(numberStart, numberEnd - numberStart).c_str());
  std::string value;
  if (type == 8 && ValueUpToSemicolon(result, ";Data Source=", numberEnd, value)) return value;
  if ((type == 9 || type == 11) && ValueUpToSemicolon(result, ";SRC=", numberEnd, value)) return value;
  return result;
}

StatusCheck CheckStatusOptions(const StatusOptions& o, const std::vector<std::string>& statusNames,
                               const std::vector<std::string>& typeNames) {
  auto has = [](const std::vector<std::string>& names, const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  bool consistent = !o.initialStatus.empty() && !o.finishStatus.empty() && !o.approveStatus.empty() &&
                    !o.initialType.empty() && o.initialStatus != o.finishStatus &&
                    o.initialStatus != o.approveStatus && o.finishStatus != o.approveStatus &&
                    has(statusNames, o.initialStatus) && has(statusNames, o.finishStatus) &&
                    has(statusNames, o.approveStatus) && has(typeNames, o.initialType);
  return consistent ? StatusCheck::Consistent : StatusCheck::Inconsistent;
}

StatusOutcome StatusOutcomeFor(StatusCheck check, bool hasOptionPermission) {
  if (check == StatusCheck::Consistent) return StatusOutcome::Keep;
  return hasOptionPermission ? StatusOutcome::AskToConfigure : StatusOutcome::Refuse;
}

std::string FileExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

namespace {

struct FilterEntry {
  std::string description, pattern;
};

std::vector<FilterEntry> FilterEntries(const std::string& filter) {
  std::vector<std::string> parts;
  for (size_t at = 0; at < filter.size();) {
    const size_t bar = filter.find('|', at);
    parts.push_back(filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  std::vector<FilterEntry> entries;
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

bool IsMadeHere(const std::string& path) {
  const std::string ext = FileExtension(path);
  return valdo::text::EqualsNoCase(ext, "qtlx") || valdo::text::EqualsNoCase(ext, "qtl");
}

constexpr uint32_t kMsgKindNotMadeHere = 1001;

}  // namespace

std::string ProjectKindsMadeHere(const std::string& filter) {
  std::string out;
  for (const FilterEntry& entry : FilterEntries(filter)) {
    bool madeHere = !entry.pattern.empty();
    for (size_t at = 0; at <= entry.pattern.size();) {
      const size_t semicolon = std::min(entry.pattern.find(';', at), entry.pattern.size());
      madeHere = madeHere && IsMadeHere(entry.pattern.substr(at, semicolon - at));
      at = semicolon + 1;
    }
    if (madeHere) out += entry.description + "|" + entry.pattern + "|";
  }
  return out.empty() ? out : out + "|";
}

bool IsSysMLFilterEntry(const std::string& filter, int index) {
  const std::vector<FilterEntry> entries = FilterEntries(filter);
  return index >= 1 && index <= static_cast<int>(entries.size()) &&
         entries[static_cast<size_t>(index - 1)].description.rfind("SysML", 0) == 0;
}

bool IsKindNotMadeHere(const std::string& path) {
  const std::string ext = FileExtension(path);
  return valdo::text::EqualsNoCase(ext, "tlpx") || valdo::text::EqualsNoCase(ext, "tlp");
}

bool RefuseKindNotMadeHere(const std::string& path) {
  if (!IsKindNotMadeHere(path)) return false;
  ShowMessageBox(FormatText(ResourceString(kMsgKindNotMadeHere).c_str(), ("." + FileExtension(path)).c_str()));
  return true;
}

std::string NewProjectBaseFile(int32_t libraryVersion, const std::string& chosenPath, bool sysML) {
  std::string ext = FileExtension(chosenPath);
  std::string stem = sysML ? "DorvaneBaseSysML" : "DorvaneBase";
  if (libraryVersion < 1600) {
    bool tlp = ext == "tlp" || (ext == "dve" && libraryVersion < 1400);
    return stem + (tlp ? ".tlp" : ".tlpx");
  }
  return stem + (ext == "tlpx" ? ".tlpx" : ".qtlx");
}

std::string DefaultBaseFile(int32_t libraryVersion) {
  if (libraryVersion >= 1600) return "DorvaneBase.qtlx";
  return libraryVersion >= 1400 ? "DorvaneBase.tlpx" : "DorvaneBase.tlp";
}

std::string SampleProjectFile(int32_t libraryVersion) {
  if (libraryVersion >= 1600) return "DorvaneSample.qtlx";
  return libraryVersion < 1400 ? "DorvaneSample.tlp" : "DorvaneSample.tlpx";
}

uint32_t CheckCopyBaseProject(const std::string& newPath, const std::string& basePath, std::string& fullNewPath) {
  if (newPath.empty() || basePath.empty()) return 608;
  if (!valdo::text::EqualsNoCase(FileExtension(newPath), FileExtension(basePath))) return 355;
  if (!Readable(basePath)) return 506;
  std::error_code ec;
  fs::path full = fs::absolute(newPath, ec);
  if (ec) return 561;
  if (FileExtension(full.filename().string()).empty()) full += ".tlpx";
  fullNewPath = full.lexically_normal().string();
  if (::access(fullNewPath.c_str(), R_OK | W_OK) == 0) return 561;
  return 0;
}

bool GetACLAccess(const std::string& folder) {
  std::string probe = (fs::path(folder) / ".dorvane-write-test-XXXXXX").string();
  int fd = ::mkstemp(probe.data());
  bool writable = fd >= 0;
  if (writable) {
    ::close(fd);
    ::unlink(probe.c_str());
  }
  TraceLog("CMainFrame::GetACLAccess [%s][%x]\n", folder.c_str(), writable ? 1u : 0u);
  return writable;
}

bool CreateNewProject(const std::string& newPath, const std::string& basePath) {
  if (newPath.empty() || basePath.empty()) {
    ShowMessage(608);
    return false;
  }
  TraceLog("CMainFrame::CreateNewProject [%s][%s]\n", newPath.c_str(), basePath.c_str());
  if (!Readable(basePath)) {
    ShowMessage(506, basePath);
    return false;
  }
  fs::path folder = fs::path(newPath).parent_path();
  if (!GetACLAccess(folder.empty() ? "." : folder.string())) {
    ShowMessage(561, newPath);
    return false;
  }
  std::error_code ec;
  // skip_existing leaves an existing file alone and answers false.
  if (!fs::copy_file(basePath, newPath, fs::copy_options::skip_existing, ec) || ec) {
    ShowMessage(561, newPath);
    return false;
  }
  fs::perms perms = fs::status(newPath, ec).permissions();
  if (!ec && (perms & fs::perms::owner_write) == fs::perms::none) {
    fs::permissions(newPath, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) {
      ShowMessage(714, newPath);
      return false;
    }
  }
  return true;
}

std::vector<std::string> ReadModelHistory(std::string_view bytes) {
  std::vector<std::string> entries;
  const std::string_view marker("\xFF\xFE\xFF", 3);
  size_t pos = bytes.find(marker);
  while (pos != std::string_view::npos && bytes.size() - pos >= 5) {
    size_t start = pos + 4;  // marker and length byte
    std::u16string text;
    size_t at = start;
    // The text ends at its NUL or at the value's end, whatever the length byte says.
    for (; at + 1 < bytes.size(); at += 2) {
      char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                            (static_cast<unsigned char>(bytes[at + 1]) << 8));
      if (unit == 0) break;
      text.push_back(unit);
    }
    std::string entry = valdo::text::Utf16ToUtf8(text);
    if (entry.find(kNamedConnectionSeparator) != std::string::npos) entries.push_back(entry);
    pos = at >= bytes.size() ? std::string_view::npos : bytes.find(marker, at);
  }
  return entries;
}

}  // namespace dorvane
