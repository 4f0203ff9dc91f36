/*
 * Reads and writes text files line by line, handing lines to the caller as UTF-8 whatever the file
 * holds. Opening for reading looks for the UTF-8 mark and so settles how later lines are decoded;
 * without the mark, bytes are taken as ANSI text. Reading goes through a block buffer that Fill
 * renews and ReadLine cuts into lines. Writing goes straight to the stream, and the first error is
 * kept until Close returns it. SplitString is independent of the file class.
 */
#include "data/columns/textfile.h"

#include <cerrno>
#include <cstring>

#include "platform/text/utf.h"

namespace dorvane {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr size_t kBufferSize = 1 << 16;

bool IsAscii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return false;
  return true;
}

// Valid UTF-8 is kept as it is; anything else goes through the conversion, which makes
// U+FFFD of bytes that are not UTF-8.
std::string FromUtf8Bytes(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t before = pos;
    char32_t cp = valdo::text::NextCodePoint(bytes, pos);
    // U+FFFD can also stand in the text legitimately, as the bytes EF BF BD. Only when the bytes
    // read were something else is the input invalid and in need of conversion.
    if (cp == 0xFFFD && !(pos - before == 3 && bytes.substr(before, 3) == "\xEF\xBF\xBD"))
      return valdo::text::Utf16ToUtf8(valdo::text::Utf8ToUtf16(bytes));
  }
  return std::string(bytes);
}

}  // namespace

CTextFile::~CTextFile() { Close(); }

int CTextFile::OpenRead(const std::string& path) {
  if (read_) {
    std::fclose(read_);
    read_ = nullptr;
  }
  read_ = std::fopen(path.c_str(), "rb");
  if (!read_) return errno ? errno : EIO;
  buffer_.resize(kBufferSize);
  bufferPos_ = bufferEnd_ = 0;
  char head[3];
  size_t n = std::fread(head, 1, 3, read_);
  if (n == 3 && std::memcmp(head, kUtf8Mark, 3) == 0) {
    utf8_ = 1;
  } else {
    utf8_ = 0;
    std::memcpy(buffer_.data(), head, n);  // read from the first byte, as ANSI text
    bufferEnd_ = n;
  }
  return 0;
}

int CTextFile::OpenWrite(const std::string& path, bool utf8) {
  utf8_ = utf8 ? 1 : 0;
  if (write_) {
    std::fclose(write_);
    write_ = nullptr;
  }
  writeError_ = 0;
  write_ = std::fopen(path.c_str(), "wb");
  if (!write_) return errno ? errno : EIO;
  if (utf8) Write(std::string_view(kUtf8Mark, 3));
  return 0;
}

bool CTextFile::Fill() {
  if (!read_) return false;
  bufferPos_ = 0;
  bufferEnd_ = std::fread(buffer_.data(), 1, buffer_.size(), read_);
  return bufferEnd_ != 0;
}

bool CTextFile::ReadLine(std::string& line) {
  line.clear();
  collected_.clear();
  bool sawLineFeed = false;
  while (!sawLineFeed && collected_.size() < kMaxLinePiece) {
    if (bufferPos_ == bufferEnd_ && !Fill()) break;
    const char* begin = buffer_.data() + bufferPos_;
    // Limits the piece, not just the buffer. In a long line of a marked file, fifteen full blocks
    // give 983040 bytes, so the sixteenth may add 65472 of its 65536; the other 64 stay buffered
    // for the next call.
    size_t available = std::min(bufferEnd_ - bufferPos_, kMaxLinePiece - collected_.size());
    const void* lf = std::memchr(begin, '\n', available);
    size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) + 1 : available;
    collected_.append(begin, take);
    bufferPos_ += take;
    sawLineFeed = lf != nullptr;
  }
  // Nothing collected means the end of the file. A blank line is different, as its line feed has
  // been collected and is trimmed below.
  if (collected_.empty()) return false;

  size_t end = collected_.size();
  while (end > 0 && collected_[end - 1] == '\n') --end;
  while (end > 0 && collected_[end - 1] == '\r') --end;
  std::string_view bytes(collected_.data(), end);
  // ASCII bytes are the same in both encodings, so they skip the conversion.
  if (IsAscii(bytes))
    line.assign(bytes);
  else if (utf8_)
    line = FromUtf8Bytes(bytes);
  else
    line = valdo::text::CodePageToUtf8(bytes, valdo::text::AnsiCodePage());
  return true;
}

void CTextFile::Write(std::string_view bytes) {
  if (!write_ || bytes.empty()) return;
  // Keeps the first error, which later failures must not overwrite.
  if (std::fwrite(bytes.data(), 1, bytes.size(), write_) != bytes.size() && writeError_ == 0)
    writeError_ = errno ? errno : EIO;
}

void CTextFile::WriteLine(std::string_view text) {
  if (!write_) return;
  if (utf8_ || IsAscii(text))
    Write(text);
  else
    Write(valdo::text::Utf8ToCodePage(text, valdo::text::AnsiCodePage()));
  Write("\r\n");
}

int CTextFile::Close() {
  if (read_) {
    std::fclose(read_);
    read_ = nullptr;
  }
  int result = 0;
  if (write_) {
    result = writeError_;
    // Closing flushes the buffer and can fail by itself; that error counts only if no write failed
    // earlier.
    if (std::fclose(write_) != 0 && result == 0) result = errno ? errno : EIO;
    write_ = nullptr;
    writeError_ = 0;
  }
  return result;
}

void SplitString(std::string_view text, std::string_view separator, std::vector<std::string>& pieces) {
  // An empty separator would be found at every place and never move on: the text is one piece.
  if (separator.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return;
  }
  std::string_view rest = text;
  // Signed, because the last piece has no separator after it but one is still subtracted: "a,b"
  // goes from 3 to 1 and then to -1, which ends the loop. "a," goes from 2 to 0, so no empty piece
  // follows.
  long remaining = static_cast<long>(rest.size());
  while (remaining >= 1) {
    size_t at = rest.find(separator);
    std::string_view piece = at == std::string_view::npos ? rest : rest.substr(0, at);
    pieces.emplace_back(piece);
    remaining -= static_cast<long>(piece.size() + separator.size());
    if (remaining < 1) break;
    rest = rest.substr(rest.size() - static_cast<size_t>(remaining));
  }
}

}  // namespace dorvane
