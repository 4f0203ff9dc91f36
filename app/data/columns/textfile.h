// CTextFile: the program's line-oriented text files (CSV import and exports), in UTF-8 marked
// by a byte-order mark or in the ANSI code page (platform/text/utf.h).
//
// Lines are UTF-8 inside the program. Reading returns a line without its line ends; a line
// longer than kMaxLinePiece bytes comes back in pieces of that size, which callers rely on.
// Writing ends every line with CR LF. A write error is kept and answered by Close, so an
// export to a full disk is not reported as success. One object holds at most one reading and
// one writing stream; they share the encoding last chosen. Not thread-safe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

class CTextFile {
 public:
  // 32 read steps of 32,766 bytes: the longest piece one ReadLine returns.
  static constexpr size_t kReadStep = 0x7FFE;
  static constexpr size_t kReadSteps = 32;
  static constexpr size_t kMaxLinePiece = kReadStep * kReadSteps;

  CTextFile() = default;
  ~CTextFile();
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  // 0, or the error number of the failed open. A leading byte-order mark selects UTF-8.
  int OpenRead(const std::string& path);
  // 0, or the error number; with utf8 the mark is written at once.
  int OpenWrite(const std::string& path, bool utf8);
  // False at the end of the file when nothing was read.
  bool ReadLine(std::string& line);
  void WriteLine(std::string_view text);
  // Closes both streams; 0, or the error number of the first failed write or of the close.
  // Calling it again answers 0.
  int Close();
  bool IsUtf8() const { return utf8_ != 0; }

 private:
  // Fills the read buffer; false at the end of the file or on a read error.
  bool Fill();
  void Write(std::string_view bytes);

  std::FILE* write_ = nullptr;
  int32_t utf8_ = 0;
  std::FILE* read_ = nullptr;
  int writeError_ = 0;
  std::vector<char> buffer_;
  size_t bufferPos_ = 0;
  size_t bufferEnd_ = 0;
  std::string collected_;
};

// Appends the pieces of text between separators to pieces (not emptied first): "a,,b" gives
// a, "" and b; a trailing separator gives no empty piece; an empty text gives none. Callers
// pass a separator; an empty one leaves the text whole.
void SplitString(std::string_view text, std::string_view separator, std::vector<std::string>& pieces);

}  // namespace dorvane
