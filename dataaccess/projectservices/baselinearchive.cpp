/*
 * Turns zip archive bytes into the content of their one entry and back. Unpack writes the archive
 * to a scratch file and reads the entry in pieces, while Pack has minizip build the scratch file
 * and then reads it back. Once an archive is open, failures are gathered in one flag and raised
 * after the handle is closed.
 */
#include "projectservices/baselinearchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "manager/errorhandler.h"
#include "platform/win/temp_files.h"

namespace tessaly::BaselineArchive {

namespace {

// The entry name of the archive: part of the tool's file format.
constexpr const char* kEntry = "str.dat";

// minizip reads and writes files only: a temporary file of our own, removed at the end.
class ScratchFile {
 public:
  ScratchFile() : path_(valdo::win::GetTempFileName("", "dvzip")) {}
  // The error_code overload reports a failed removal in ec instead of throwing, which in a
  // destructor would end the program.
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string Unpack(const std::string& archive) {
  ScratchFile file;
  {
    // The stream's block ends before unzOpen64, so the buffered bytes are flushed and the file is
    // closed when minizip opens it.
    std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    if (!out) Raise(kErrFileNotFound, "The baseline archive cannot be written to a temporary file.");
  }
  unzFile zip = unzOpen64(file.path().c_str());
  if (!zip) Raise(kErrInvalidArgument, "The baseline holds no readable archive.");
  std::string content;
  bool ok = unzLocateFile(zip, kEntry, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
  if (ok) {
    char buffer[8192];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<size_t>(n));
    ok = n == 0;
    // Closing the entry also checks its CRC. The call stands left of && so that it runs after a
    // failed read too.
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
  }
  unzClose(zip);
  if (!ok) Raise(kErrInvalidArgument, "The baseline archive is damaged.");
  return content;
}

std::string Pack(const std::string& content) {
  ScratchFile file;
  zipFile zip = zipOpen64(file.path().c_str(), APPEND_STATUS_CREATE);
  if (!zip) Raise(kErrFileNotFound, "The baseline archive cannot be created.");
  zip_fileinfo info{};
  bool ok = zipOpenNewFileInZip(zip, kEntry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) == ZIP_OK;
  ok = ok && zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK;
  ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  // zipClose writes the archive's central directory, so the file can be read back only after it.
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok) Raise(kErrFileNotFound, "The baseline archive cannot be written.");
  std::ifstream in(file.path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tessaly::BaselineArchive
