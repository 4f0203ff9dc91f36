#include "package/prereadrows.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "manager/errorhandler.h"
#include "manager/queryxml.h"

namespace tessaly {
namespace {

// Decodes the entity or character reference at p (after the "&") into out; answers the
// position after its ";", or nullptr for a malformed one.
char* DecodeReference(char* p, char* end, char*& out) {
  char* semi = static_cast<char*>(std::memchr(p, ';', static_cast<size_t>(end - p)));
  if (!semi) return nullptr;
  std::string_view name(p, static_cast<size_t>(semi - p));
  if (name == "lt") {
    *out++ = '<';
  } else if (name == "gt") {
    *out++ = '>';
  } else if (name == "amp") {
    *out++ = '&';
  } else if (name == "quot") {
    *out++ = '"';
  } else if (name == "apos") {
    *out++ = '\'';
  } else if (name.size() > 1 && name[0] == '#') {
    bool hex = name[1] == 'x';
    uint32_t code = 0;
    size_t digits = 0;
    for (size_t i = hex ? 2 : 1; i < name.size(); ++i, ++digits) {
      char c = name[i];
      int v = c >= '0' && c <= '9' ? c - '0'
              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : -1;
      if (v < 0 || code > 0x10FFFF) return nullptr;
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v);
    }
    if (digits == 0 || code == 0 || code > 0x10FFFF) return nullptr;
    // Never longer than the reference itself ("&#N;" is at least 4 bytes for 2-byte forms).
    if (code < 0x80) {
      *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out++ = static_cast<char>(0xC0 | (code >> 6));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (code >> 12));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (code >> 18));
      *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  } else {
    return nullptr;
  }
  return semi + 1;
}

// Gives back the whole pages of a block from kept (0: the first page after the one that holds
// the block's start, so that the allocator's own words before a block are never touched) up to
// end; answers where the kept pages now begin. Each call costs every core that ran the process a
// flush of its address cache, which on a busy virtual machine waits for that core: only steps of
// 4 MiB are given back.
uintptr_t ReleasePages(const void* block, uintptr_t kept, const void* end) {
  static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (kept == 0) kept = (reinterpret_cast<uintptr_t>(block) + page) & ~(page - 1);
  uintptr_t to = reinterpret_cast<uintptr_t>(end) & ~(page - 1);
  if (to < kept + (uintptr_t{4} << 20)) return kept;
  ::madvise(reinterpret_cast<void*>(kept), to - kept, MADV_DONTNEED);
  return to;
}

// Asks for large pages over the whole ones inside a block that is mostly still to be filled:
// one fault per 2 MiB instead of one per 4 KiB.
void AdviseLargePages(const void* block, size_t bytes) {
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  if (bytes < 2 * kLarge) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLarge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Room for the rows still to be parsed, estimated from the first row's length and cells with a
// quarter to spare: the offsets of a million rows are then written once, not copied as their
// vectors double. An estimate short of the rows only lets the vectors grow as before.
template <class T>
void ReserveFor(std::vector<T>& cells, size_t count) {
  if (count <= cells.capacity()) return;
  cells.reserve(count);
  AdviseLargePages(cells.data(), count * sizeof(T));
}

bool StartsWith(const char* p, const char* end, std::string_view s) {
  return static_cast<size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

}  // namespace

// The answer's shape: <?xml ...?><Result><Data><Row><A>text</A><B/></Row>...</Data></Result>,
// or <Result/> without rows (queryxml.h of the tool).
PreReadRowSet::PreReadRowSet(std::string answer, std::string_view sql) : text_(std::move(answer)) {
  auto fail = [&] { Raise(1, "XML parse Error (" + std::string(sql) + ")"); };
  if (text_.size() >= kEmpty) fail();
  text_.resize(GlobalFunctions::DecodeQueryText(text_.data(), text_.size()));
  char* const base = text_.data();
  char* const end = base + text_.size();
  char* p = base;
  if (StartsWith(p, end, "<?")) {
    char* close = static_cast<char*>(::memmem(p, static_cast<size_t>(end - p), "?>", 2));
    if (!close) fail();
    p = close + 2;
  }
  if (StartsWith(p, end, "<Result/>")) return;
  if (!StartsWith(p, end, "<Result>")) fail();
  p += 8;
  if (StartsWith(p, end, "</Result>")) return;
  if (StartsWith(p, end, "<Data/>")) {
    hasData_ = true;
    return;
  }
  if (!StartsWith(p, end, "<Data>")) fail();
  p += 6;
  hasData_ = true;
  rowStart_.push_back(0);
  const char* const firstRow = p;
  while (!StartsWith(p, end, "</Data>")) {
    if (StartsWith(p, end, "<Row/>")) {
      p += 6;
      rowStart_.push_back(static_cast<uint32_t>(cells_.size()));
      continue;
    }
    if (!StartsWith(p, end, "<Row>")) fail();
    p += 5;
    while (!StartsWith(p, end, "</Row>")) {
      if (p >= end || *p != '<' || p + 1 >= end || p[1] == '/') fail();
      char* tagEnd = static_cast<char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
      if (!tagEnd) fail();
      if (tagEnd[-1] == '/') {  // <Name/>
        cells_.push_back(kEmpty);
        p = tagEnd + 1;
        continue;
      }
      std::string_view name(p + 1, static_cast<size_t>(tagEnd - p - 1));
      char* read = tagEnd + 1;
      char* write = read;
      cells_.push_back(static_cast<uint32_t>(read - base));
      for (;;) {
        char* stop = read;
        while (stop < end && *stop != '<' && *stop != '&') ++stop;
        if (stop >= end) fail();
        if (write != read) std::memmove(write, read, static_cast<size_t>(stop - read));
        write += stop - read;
        read = stop;
        if (*read == '<') break;
        read = DecodeReference(read + 1, end, write);
        if (!read) fail();
      }
      // read is at "</Name>"
      if (!StartsWith(read, end, "</") || !StartsWith(read + 2, end, name) ||
          !StartsWith(read + 2 + name.size(), end, ">"))
        fail();
      *write = '\0';
      p = read + 3 + name.size();
    }
    p += 6;
    rowStart_.push_back(static_cast<uint32_t>(cells_.size()));
    if (rowStart_.size() == 2) {
      const size_t rowBytes = static_cast<size_t>(p - firstRow);
      const size_t rows = 1 + static_cast<size_t>(end - p) / rowBytes * 5 / 4;
      ReserveFor(rowStart_, rows + 1);
      ReserveFor(cells_, rows * cells_.size());
    }
  }
  if (rowStart_.size() == 1) rowStart_.clear();
}

void PreReadRowSet::ReleaseBefore(size_t row) {
  if (row >= size()) return;
  const size_t cell = rowStart_[row];
  for (size_t c = cell; c < rowStart_[row + 1]; ++c)
    if (cells_[c] != kEmpty) {
      textKept_ = ReleasePages(text_.data(), textKept_, text_.data() + cells_[c]);
      break;
    }
  cellsKept_ = ReleasePages(cells_.data(), cellsKept_, cells_.data() + cell);
}

}  // namespace tessaly
