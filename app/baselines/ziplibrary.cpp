/*
 * Packs one file into a new zip archive and unpacks archives below a path prefix, streaming both
 * ways through minizip in blocks. Compress drops a leading FF FE and Decompress writes bytes as
 * stored, so a round trip does not bring the mark back. While unpacking, each entry name is
 * converted to UTF-8, checked by IsSafeEntryName, turned into a native path and given its folders,
 * in that order, before its output file is opened. The functions share no state other than the
 * file system.
 */
#include "baselines/ziplibrary.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "baselines/filetime.h"
#include "platform/text/utf.h"
#include "platform/win/file_attributes.h"
#include "shell/tracelog.h"

namespace dorvane {
namespace {

constexpr size_t kCopyBlock = 8192;
constexpr size_t kNameBuffer = 512;
// The byte-order mark of UTF-16LE text, which the archive leaves out.
constexpr unsigned char kUtf16LeMark[2] = {0xFF, 0xFE};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The path with both separators as this system's.
std::string NativePath(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives the null of a
// failed fopen.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool PathExists(const std::string& path) {
  return valdo::win::GetFileAttributes(path) != valdo::win::INVALID_FILE_ATTRIBUTES;
}

bool CreateFolderPath(const std::string& path) {
  std::string native = NativePath(path);
  // Each separator ends one folder, taken from the outermost inwards because mkdir makes a single
  // level. For "a\b/c.txt" the folders tried are "a" and then "a/b".
  for (size_t at = native.find('/'); at != std::string::npos; at = native.find('/', at + 1)) {
    if (at == 0) continue;  // the root folder
    std::string folder = native.substr(0, at);
    if (PathExists(folder)) continue;
    if (::mkdir(folder.c_str(), 0777) != 0) return false;
  }
  return true;
}

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || IsSeparator(name.front())) return false;
  // The cast matters: isalpha is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
  size_t start = 0;
  // Parts are compared whole, so "a/../b" is refused at its second part while "a..b" passes. The
  // <= lets a trailing separator yield one last empty part, which compare accepts at the end of
  // the string.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool CZipLibrary::Compress(const std::string& archivePath, const std::string& sourcePath,
                           const std::string& entryName) {
  std::string ansiName = valdo::text::Utf8ToCodePage(entryName, valdo::text::AnsiCodePage());
  zipFile zip = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
  if (!zip) {
    TraceLog("CZipLibrary::Compress ERROR Can't open file [%s]", archivePath.c_str());
    return false;
  }
  File source(std::fopen(sourcePath.c_str(), "rb"));
  if (!source) {
    TraceLog("CZipLibrary::Compress ERROR Can't open file [%s]", sourcePath.c_str());
    zipClose(zip, nullptr);
    return false;
  }
  std::optional<std::time_t> created = FileCreationTime(sourcePath);
  if (!created) {
    TraceLog("CZipLibrary::Compress ERROR Can't get file time [%s]", sourcePath.c_str());
    source.reset();
    zipClose(zip, nullptr);
    return false;
  }
  std::tm local{};
  localtime_r(&*created, &local);
  // The zeroed dosDate makes minizip take the date from tmz_date.
  zip_fileinfo info{};
  info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);  // January is 0 here too
  // tm_year counts from 1900 while the full year is stored here: 124 becomes 2024.
  info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
  zipOpenNewFileInZip(zip, ansiName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION);
  unsigned char buffer[kCopyBlock];
  // The first two bytes are read apart so the mark can be left out: FF FE 41 00 is stored as 41
  // 00. Other bytes are written back unchanged, a one-byte source included, and an empty source
  // writes nothing.
  size_t head = std::fread(buffer, 1, 2, source.get());
  if (!(head == 2 && buffer[0] == kUtf16LeMark[0] && buffer[1] == kUtf16LeMark[1]) && head > 0)
    zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(head));
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, source.get())) > 0;)
    zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(n));
  source.reset();
  zipCloseFileInZip(zip);
  zipClose(zip, nullptr);
  return true;
}

bool CZipLibrary::Decompress(const std::string& archivePath, const std::string& destinationPrefix,
                             const std::function<void()>& pump) {
  CreateFolderPath(destinationPrefix);
  unzFile zip = unzOpen64(archivePath.c_str());
  if (!zip) {
    TraceLog("CZipLibrary::Decompress ERROR Can't open file [%s]", archivePath.c_str());
    return false;
  }
  unsigned char buffer[kCopyBlock];
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    // The zeroed buffers and the "- 1" passed for name and comment keep both null-terminated: at
    // most 511 bytes are filled, and a longer name is cut. The extra field is not used as a
    // string, so it may fill its whole buffer.
    char name[kNameBuffer] = {}, extra[kNameBuffer] = {}, comment[kNameBuffer] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, extra, sizeof extra, comment, sizeof comment - 1) !=
        UNZ_OK)
      break;
    if (unzOpenCurrentFile(zip) != UNZ_OK) break;
    std::string entry = valdo::text::CodePageToUtf8(name, valdo::text::AnsiCodePage());
    if (!IsSafeEntryName(entry)) {
      TraceLog("CZipLibrary::Decompress skip [%s]", entry.c_str());
      // An entry opened above has to be closed on this path too, before the walk moves on.
      unzCloseCurrentFile(zip);
      continue;
    }
    // The prefix is joined as plain text: "out/" gives "out/str.dat", while "out/base_" gives
    // "out/base_str.dat".
    std::string output = destinationPrefix + NativePath(entry);
    CreateFolderPath(output);
    File out(std::fopen(output.c_str(), "w+b"));
    // An entry named like "dir/" arrives here with its folder made and no file to open, so nothing
    // is read and the walk goes on.
    if (out) {
      // 1048576 / 8192 = 128 blocks. The count restarts with each entry, so an entry below that
      // size never calls pump.
      constexpr size_t kBlocksPerPump = (1u << 20) / kCopyBlock;
      size_t blocks = 0;
      // Zero marks the end of the entry and a negative value an error; both end the loop.
      for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;) {
        std::fwrite(buffer, 1, static_cast<size_t>(n), out.get());
        if (pump && ++blocks % kBlocksPerPump == 0) pump();
      }
      std::fflush(out.get());
      out.reset();
    }
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return true;
}

}  // namespace dorvane
