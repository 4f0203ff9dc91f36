#include "archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace valdo::modeltool::baselines {
namespace {

// A file of our own in the temporary folder (created exclusively), removed at the end.
class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tlzipXXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("No temporary file can be created for the baseline archive.");
    ::close(fd);
    path_ = pattern;
  }
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Read() const {
    std::string bytes;
    if (!ReadWholeFile(path_, bytes)) throw std::runtime_error("The baseline archive cannot be read back.");
    return bytes;
  }
  void Write(const std::string& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("The baseline archive cannot be written to a temporary file.");
  }

 private:
  std::string path_;
};

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  bytes.assign(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(in);
}

std::string PackArchive(const std::string& content, const Steps& steps) {
  ScratchFile file;
  zipFile zip = zipOpen64(file.path().c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("The baseline archive cannot be created.");
  zip_fileinfo info{};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  bool ok = zipOpenNewFileInZip(zip, kArchiveEntry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_BEST_SPEED) == ZIP_OK;
  constexpr size_t kPiece = 1u << 20;
  for (size_t at = 0; ok && at < content.size(); at += kPiece) {
    const size_t n = std::min(kPiece, content.size() - at);
    ok = zipWriteInFileInZip(zip, content.data() + at, static_cast<unsigned>(n)) == ZIP_OK;
    steps.Wait();
  }
  ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok) throw std::runtime_error("The baseline archive cannot be written.");
  return file.Read();
}

std::string UnpackArchive(const std::string& archive, const Steps& steps) {
  ScratchFile file;
  file.Write(archive);
  unzFile zip = unzOpen64(file.path().c_str());
  if (!zip) throw std::runtime_error("The baseline holds no readable archive.");
  std::string content;
  bool ok = unzLocateFile(zip, kArchiveEntry, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
  if (ok) {
    char buffer[8192];
    int n = 0;
    Pace pace(steps);
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
      content.append(buffer, static_cast<size_t>(n));
      pace.Next();
    }
    ok = n == 0;
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
  }
  unzClose(zip);
  if (!ok) throw std::runtime_error("The baseline archive is damaged or holds no entry \"str.dat\".");
  return content;
}

}  // namespace valdo::modeltool::baselines
