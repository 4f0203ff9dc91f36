/*
 * Packs text into a one-entry zip and unpacks it again, all in memory: minizip gets a table of
 * callbacks whose opaque pointer is a MemoryFile, and the open callback hands that pointer back as
 * the stream. The writer opens the zip and its entry in the constructor, takes the text through
 * Write and gives the bytes up in Finish, which has to close the zip first because its directory
 * is written on closing. Unpacking runs the same callbacks over a borrowed view of the archive.
 */
#include "archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace valdo::modeltool::baselines {
namespace {

// The archive's bytes, held in memory where minizip reads and writes its file: a package's
// archive is written and read whole, and a file on the way only copies it twice.
struct MemoryFile {
  // The writing flag picks the side in use: the owned string when set, else the borrowed view,
  // whose bytes must outlive the reading.
  std::string written;
  std::string_view read;
  bool writing = false;
  uint64_t at = 0;

  uint64_t size() const { return writing ? written.size() : read.size(); }
};

MemoryFile& File(voidpf stream) { return *static_cast<MemoryFile*>(stream); }

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buf, uLong size) {
  MemoryFile& f = File(stream);
  // A seek may leave the position past the end, so it is clamped before the unsigned subtraction,
  // which would wrap otherwise. With 10 bytes, position 8 and size 5, n is 2.
  const uint64_t n = std::min<uint64_t>(size, f.size() - std::min(f.at, f.size()));
  if (n == 0) return 0;
  const std::string_view from = f.writing ? std::string_view(f.written) : f.read;
  std::memcpy(buf, from.data() + f.at, n);
  f.at += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buf, uLong size) {
  MemoryFile& f = File(stream);
  if (!f.writing) return 0;
  // A write beyond the end fills the gap with zero bytes first.
  if (f.at > f.written.size()) f.written.resize(f.at);
  // Bytes already there are overwritten and the rest is appended, since minizip seeks back to
  // complete an entry's header after its data. With 100 bytes written, position 14 and size 12,
  // the length stays 100.
  const size_t over = std::min<size_t>(size, f.written.size() - f.at);
  f.written.replace(f.at, over, static_cast<const char*>(buf), size);
  f.at += size;
  return size;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return File(stream).at; }

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryFile& f = File(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = f.at; break;
    case ZLIB_FILEFUNC_SEEK_END: base = f.size(); break;
    default: return -1;
  }
  f.at = base + offset;
  return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK ErrorMemory(voidpf, voidpf) { return 0; }

zlib_filefunc64_def MemoryFunctions(MemoryFile& file) {
  zlib_filefunc64_def def{};
  def.zopen64_file = OpenMemory;
  def.zread_file = ReadMemory;
  def.zwrite_file = WriteMemory;
  def.ztell64_file = TellMemory;
  def.zseek64_file = SeekMemory;
  def.zclose_file = CloseMemory;
  def.zerror_file = ErrorMemory;
  // minizip keeps this address, so the MemoryFile must neither move nor die while the zip handle
  // is open.
  def.opaque = &file;
  return def;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // Opened at its end, the stream tells its size at once; max keeps the -1 of a failed tellg from
  // becoming a huge length.
  bytes.assign(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(in);
}

struct ArchiveWriter::Zip {
  MemoryFile file;
  zipFile zip = nullptr;
  bool ok = false;
};

ArchiveWriter::ArchiveWriter() : zip_(std::make_unique<Zip>()) {
  zip_->file.writing = true;
  zlib_filefunc64_def functions = MemoryFunctions(zip_->file);
  zip_->zip = zipOpen2_64(kArchiveEntry, APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip_->zip) throw std::runtime_error("The baseline archive cannot be created.");
  zip_fileinfo info{};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // tm counts years from 1900 and minizip takes the full year, so 124 becomes 2024; both count
  // months from 0.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  zip_->ok = zipOpenNewFileInZip(zip_->zip, kArchiveEntry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_BEST_SPEED) == ZIP_OK;
}

ArchiveWriter::~ArchiveWriter() {
  if (zip_->zip) zipClose(zip_->zip, nullptr);
}

void ArchiveWriter::Write(std::string_view piece) {
  constexpr size_t kPiece = 1u << 20;
  // minizip takes an unsigned length, so a piece of 2.5 MiB goes in as three slices. After a
  // failure ok stays false, and later calls write nothing.
  for (size_t at = 0; zip_->ok && at < piece.size(); at += kPiece) {
    const size_t n = std::min(kPiece, piece.size() - at);
    zip_->ok = zipWriteInFileInZip(zip_->zip, piece.data() + at, static_cast<unsigned>(n)) == ZIP_OK;
  }
}

std::string ArchiveWriter::Finish() {
  // Each close stands left of its &&, so both run even after a failed write and the handle is
  // released before anything is thrown.
  bool ok = zipCloseFileInZip(zip_->zip) == ZIP_OK && zip_->ok;
  ok = zipClose(zip_->zip, nullptr) == ZIP_OK && ok;
  zip_->zip = nullptr;
  if (!ok) throw std::runtime_error("The baseline archive cannot be written.");
  return std::move(zip_->file.written);
}

std::string UnpackArchive(const std::string& archive, const Steps& steps) {
  MemoryFile file;
  file.read = archive;
  zlib_filefunc64_def functions = MemoryFunctions(file);
  unzFile zip = unzOpen2_64(kArchiveEntry, &functions);
  if (!zip) throw std::runtime_error("The baseline holds no readable archive.");
  std::string content;
  bool ok = unzLocateFile(zip, kArchiveEntry, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
  if (ok) {
    // Sized once from the entry's own count, but never past what deflate can expand the
    // archive to: a damaged count asks for no more.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
      content.reserve(static_cast<size_t>(std::min<uint64_t>(info.uncompressed_size, archive.size() * 1032ull)));
    char buffer[1 << 16];
    int n = 0;
    Pace pace(steps);
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
      content.append(buffer, static_cast<size_t>(n));
      pace.Next();
    }
    // Below 0 is a read error, 0 the end of the entry. Closing an entry read to its end also
    // reports a wrong checksum.
    ok = n == 0;
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
  }
  unzClose(zip);
  if (!ok) throw std::runtime_error("The baseline archive is damaged or holds no entry \"str.dat\".");
  return content;
}

}  // namespace valdo::modeltool::baselines
