#include "data/projectstring.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/text/connectionstring.h"
#include "platform/text/utf.h"
#include "platform/win/file_attributes.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

constexpr std::string_view kRepositoryMark = " --- ";
constexpr std::string_view kPasswordMask = "xxx";
// The first line of a shortcut file: part of the modelling tool's file format.
constexpr std::u16string_view kShortcutPrefix = u"TLConnectString:";
// The fields the tool reads behind a file path; a ";" elsewhere belongs to the file's name.
constexpr std::string_view kPathFields[] = {";DorvaneRoot=", ";User=", ";Password="};
constexpr uint32_t kMsgFileNotFound = 506;
constexpr size_t kMaxLoggedErrorText = 256;

// A read failure of an opened file: logged, and the resolution goes on without it.
struct FileReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Read through SQLite's own file layer: the file may be a project that this process holds open
// in SQLite, whose locks belong to the process and go with any plain close of the file; without
// them another program takes the project's journal for unused and removes it, and this
// process's later saves land in a journal no other program sees. SQLite's layer keeps such a
// descriptor open until its own connections let go.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path)
      : path_(path), vfs_(sqlite3_vfs_find(nullptr)), file_(static_cast<sqlite3_file*>(std::calloc(1, vfs_->szOsFile))) {
    int flags = 0;
    open_ = file_ && vfs_->xOpen(vfs_, path_.c_str(), file_, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) ==
                         SQLITE_OK;
  }
  ~ReadOnlyFile() {
    if (open_) file_->pMethods->xClose(file_);
    std::free(file_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool IsOpen() const { return open_; }

  // Up to n bytes; fewer only at the end of the file.
  std::string Read(size_t n) {
    sqlite3_int64 size = 0;
    if (file_->pMethods->xFileSize(file_, &size) != SQLITE_OK) throw FileReadError("The file size cannot be read.");
    const size_t left = size > offset_ ? static_cast<size_t>(size - offset_) : 0;
    std::string bytes(std::min(n, left), '\0');
    if (!bytes.empty() &&
        file_->pMethods->xRead(file_, bytes.data(), static_cast<int>(bytes.size()), offset_) != SQLITE_OK)
      throw FileReadError(std::strerror(errno));
    offset_ += static_cast<sqlite3_int64>(bytes.size());
    return bytes;
  }

 private:
  // SQLite keeps the name it was opened with until it closes.
  std::string path_;
  sqlite3_vfs* vfs_;
  sqlite3_file* file_;
  bool open_ = false;
  sqlite3_int64 offset_ = 0;
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends UTF-16LE units from bytes until a line feed (dropped); true when it was met.
bool AppendLineUnits(std::string_view bytes, std::u16string& line) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit == u'\n') return true;
    line.push_back(unit);
  }
  return false;
}

// The target a shortcut file holds; none when the file is a project file.
std::optional<std::string> ReadShortcutTarget(ReadOnlyFile& file) {
  constexpr size_t kChunk = 4096;
  std::string head = file.Read(kShortcutPrefix.size() * 2);
  if (head.empty() || !IsAsciiLetter(head[0])) return std::nullopt;
  std::u16string line;
  bool ended = AppendLineUnits(head, line);
  if (line.size() < kShortcutPrefix.size() || line.compare(0, kShortcutPrefix.size(), kShortcutPrefix) != 0)
    return std::nullopt;
  while (!ended) {
    std::string chunk = file.Read(kChunk);
    ended = AppendLineUnits(chunk, line) || chunk.size() < kChunk;
  }
  std::u16string target;
  for (char16_t unit : std::u16string_view(line).substr(kShortcutPrefix.size()))
    if (unit != u'\r') target.push_back(unit);
  return valdo::text::Utf16ToUtf8(target);
}

// The password fields of the string, in their order.
std::vector<valdo::text::FieldValue> PasswordFields(std::string_view projectString) {
  std::vector<valdo::text::FieldValue> fields;
  for (auto value = valdo::text::FindPasswordValue(projectString); value;) {
    fields.push_back(*value);
    if (value->end >= projectString.size()) break;
    value = valdo::text::FindPasswordValue(projectString, value->end + 1);
  }
  return fields;
}

bool ReportFileNotFound(const std::string& path) {
  std::string message = FormatText(ResourceString(kMsgFileNotFound).c_str(), path.c_str());
  TraceLog("CDorvaneData::Open File Not Found ERROR END [%s]", message.c_str());
  ShowMessageBox(message);
  return false;
}

}  // namespace

bool IsConnectionString(std::string_view projectString) {
  return projectString.find(kRepositoryMark) != std::string_view::npos;
}

bool HasProjectEnding(std::string_view projectString, std::string_view ending) {
  return projectString.size() >= ending.size() &&
         valdo::text::EqualsNoCase(projectString.substr(projectString.size() - ending.size()), ending);
}

std::string ProjectFilePath(std::string_view projectString) {
  size_t end = projectString.size();
  for (std::string_view field : kPathFields) end = std::min(end, projectString.find(field));
  return std::string(projectString.substr(0, end));
}

std::string MaskedProjectStringLine(std::string_view projectString) {
  return "FilePath = " + valdo::text::MaskPassword(projectString, kPasswordMask);
}

std::string SubstitutePassword(std::string_view projectString, std::string_view password, size_t field) {
  std::string value = valdo::text::QuoteFieldValue(password);
  std::vector<valdo::text::FieldValue> fields = PasswordFields(projectString);
  if (fields.empty()) return std::string(projectString) + ";Password=" + value;
  const valdo::text::FieldValue& old = fields[std::min(field, fields.size() - 1)];
  std::string out(projectString.substr(0, old.begin));
  out += value;
  out += projectString.substr(old.end);
  return out;
}

std::optional<size_t> FirstEmptyPasswordField(std::string_view projectString) {
  std::vector<valdo::text::FieldValue> fields = PasswordFields(projectString);
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].begin == fields[i].end) return i;
  return std::nullopt;
}

std::string ProjectDisplayName(std::string_view projectString) {
  // The login fields behind a file path are no part of its name, and the caption is shown to
  // anyone near the screen and published to other programs: no password reaches it.
  const std::string text = IsConnectionString(projectString) ? std::string(projectString) : ProjectFilePath(projectString);
  std::string_view name = text;
  size_t mark = name.find(kRepositoryMark);
  if (mark != std::string_view::npos && mark > 0) name = name.substr(0, mark);
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos && slash > 0) name = name.substr(slash + 1);
  return valdo::text::MaskPassword(name, kPasswordMask);
}

bool ResolveProjectShortcut(const std::string& projectString, std::string& effective) {
  effective = projectString;
  if (IsConnectionString(projectString)) return true;
  // The message names the file only: login fields behind it may hold a password.
  std::string path = ProjectFilePath(projectString);
  // A pipe or a device would hold the open below for ever: it is refused before anything opens it.
  if (valdo::win::IsDevice(path)) return ReportFileNotFound(path);
  ReadOnlyFile file(path);
  if (!file.IsOpen()) return ReportFileNotFound(path);
  try {
    std::optional<std::string> target = ReadShortcutTarget(file);
    if (!target) return true;
    TraceLog("Shortcut FilePath = %s", valdo::text::MaskPassword(*target, kPasswordMask).c_str());
    if (!IsConnectionString(*target)) {
      std::string targetPath = ProjectFilePath(*target);
      if (valdo::win::IsDevice(targetPath) || !ReadOnlyFile(targetPath).IsOpen()) return ReportFileNotFound(targetPath);
    }
    effective = *target;
  } catch (const FileReadError& e) {
    TraceLogText(std::string_view(e.what()).substr(0, kMaxLoggedErrorText));
  }
  return true;
}

}  // namespace dorvane
