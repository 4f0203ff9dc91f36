#include "modeltool/storage/queryxml.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "modeltool/storage/database.h"
#include "platform/text/controlescape.h"

namespace valdo::modeltool::storage {
namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// 1 = copy as is; 0 = needs attention (markup characters, CR, controls, non-ASCII).
constexpr std::array<uint8_t, 256> MakePlainTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[c] = 1;
  t['\t'] = 1;
  t['\n'] = 1;
  t['<'] = 0;
  t['>'] = 0;
  t['&'] = 0;
  t['_'] = 0;
  t[0x7f] = 1;
  return t;
}
constexpr std::array<uint8_t, 256> kPlain = MakePlainTable();

// Length of a well-formed UTF-8 sequence at p that XML may carry, or 0.
size_t ValidXmlSequence(const unsigned char* p, size_t n) {
  unsigned char c = p[0];
  char32_t cp;
  size_t len;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF))
    return 0;
  if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return len;
}

bool IsNameStart(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool StartsWithKeyword(std::string_view sql, std::string_view keyword) {
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') {
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else {
      break;
    }
  }
  if (sql.size() - i < keyword.size()) return false;
  for (size_t k = 0; k < keyword.size(); ++k) {
    char c = sql[i + k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[k]) return false;
  }
  size_t after = i + keyword.size();
  if (after == sql.size()) return true;
  char n = sql[after];
  return !((n >= 'A' && n <= 'Z') || (n >= 'a' && n <= 'z') || (n >= '0' && n <= '9') || n == '_');
}

void AdviseLargePages(char* p, size_t n) {
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  if (n < 2 * kLarge) return;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(kLarge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The document is written into a small block kept per thread and, past it, into blocks of
// one large page each, mapped here rather than taken from the heap: filling fresh memory a
// large page at a time costs one fault per 2 MiB instead of one per 4 KiB, which dominates
// the time of a large answer on this kind of machine. take() copies the blocks once into a
// string of the exact size, giving each block back as soon as it is copied.
class Buffer {
 public:
  Buffer() {
    thread_local std::unique_ptr<char[]> first(new char[kFirst]);
    first_ = first.get();
    cur_ = first_;
    end_ = first_ + kFirst;
  }
  ~Buffer() {
    for (char* block : blocks_) ::munmap(block, kBlock);
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void append(const char* p, size_t n) {
    while (n > static_cast<size_t>(end_ - cur_)) {
      size_t part = static_cast<size_t>(end_ - cur_);
      std::memcpy(cur_, p, part);
      cur_ += part;
      p += part;
      n -= part;
      next();
    }
    std::memcpy(cur_, p, n);
    cur_ += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void appendInteger(int64_t v) {
    char digits[24];
    char* last = std::to_chars(digits, digits + sizeof digits, v).ptr;
    append(digits, static_cast<size_t>(last - digits));
  }
  // Short pieces (tags) come from storage with kPad readable bytes after them and are copied
  // in one fixed-size move instead of a call per piece.
  static constexpr size_t kPad = 32;
  void appendPadded(const char* p, size_t n) {
    if (n > kPad || static_cast<size_t>(end_ - cur_) < kPad) return append(p, n);
    std::memcpy(cur_, p, kPad);
    cur_ += n;
  }
  std::string take() {
    std::string text;
    if (blocks_.empty()) {
      text.assign(first_, cur_);
      return text;
    }
    size_t last = static_cast<size_t>(cur_ - blocks_.back());
    size_t size = kFirst + (blocks_.size() - 1) * kBlock + last;
    text.reserve(size);
    AdviseLargePages(text.data(), size);
    text.append(first_, kFirst);
    for (size_t i = 0; i < blocks_.size(); ++i) {
      char* block = blocks_[i];
      text.append(block, i + 1 < blocks_.size() ? kBlock : last);
      ::munmap(block, kBlock);
    }
    blocks_.clear();
    return text;
  }

 private:
  static constexpr size_t kFirst = size_t{1} << 16;
  static constexpr size_t kBlock = size_t{2} << 20;
  // A block aligned to its own size, so that it can be one large page.
  void next() {
    void* raw = ::mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    char* at = static_cast<char*>(raw);
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(at) + kBlock - 1) &
                                          ~uintptr_t{kBlock - 1});
    if (block > at) ::munmap(at, static_cast<size_t>(block - at));
    char* tail = block + kBlock;
    if (at + 2 * kBlock > tail) ::munmap(tail, static_cast<size_t>(at + 2 * kBlock - tail));
    ::madvise(block, kBlock, MADV_HUGEPAGE);
    blocks_.push_back(block);
    cur_ = block;
    end_ = block + kBlock;
  }
  char* first_;
  char* cur_;
  char* end_;
  std::vector<char*> blocks_;
};

// Escapes into any sink with append(const char*, size_t).
template <class Out>
void EscapeInto(Out& out, std::string_view text);

}  // namespace

namespace {
template <class Out>
void EscapeInto(Out& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    size_t run = i;
    while (run < n && kPlain[p[run]]) ++run;
    if (run > i) out.append(text.data() + i, run - i);
    i = run;
    if (i >= n) break;
    unsigned char c = p[i];
    switch (c) {
      case '<': out.append("&lt;", 4); ++i; continue;
      case '>': out.append("&gt;", 4); ++i; continue;
      case '&': out.append("&amp;", 5); ++i; continue;
      case '\r': out.append("&#13;", 5); ++i; continue;
      default: break;
    }
    if (c < 0x80) {  // "_", or a control character XML 1.0 cannot carry
      if (c == '_' && !valdo::text::UnderscoreNeedsEscape(text, i)) {
        out.append("_", 1);
      } else {
        char token[valdo::text::kControlTokenSize];
        valdo::text::WriteControlToken(token, c);
        out.append(token, sizeof token);
      }
      ++i;
      continue;
    }
    size_t len = ValidXmlSequence(p + i, n - i);
    if (len) {
      out.append(text.data() + i, len);
      i += len;
    } else {
      out.append("\xEF\xBF\xBD", 3);
      ++i;
    }
  }
}
}  // namespace

void AppendXmlText(std::string& out, std::string_view text) { EscapeInto(out, text); }

std::string XmlElementName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  size_t i = 0;
  bool first = true;
  while (i < name.size()) {
    char32_t cp;
    size_t len;
    if (p[i] < 0x80) {
      cp = p[i];
      len = 1;
    } else {
      len = ValidXmlSequence(p + i, name.size() - i);
      if (!len) {
        out.push_back('_');
        ++i;
        first = false;
        continue;
      }
      cp = p[i] >= 0xF0 ? p[i] & 0x07 : p[i] >= 0xE0 ? p[i] & 0x0F : p[i] & 0x1F;
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (first && !IsNameStart(cp)) {
      if (IsNameChar(cp)) {
        out.push_back('_');
        out.append(name.data() + i, len);
      } else {
        out.push_back('_');
      }
    } else if (IsNameChar(cp)) {
      out.append(name.data() + i, len);
    } else {
      out.push_back('_');
    }
    first = false;
    i += len;
  }
  if (out.empty()) out.push_back('_');
  return out;
}

std::string QueryToXml(Database& db, std::string_view sql) {
  Statement st = db.prepare(sql);  // a syntax error raises with SQLite's own message
  sqlite3_stmt* s = st.raw();
  bool query = StartsWithKeyword(sql, "SELECT") || StartsWithKeyword(sql, "WITH") ||
               StartsWithKeyword(sql, "VALUES");
  if (!query || !st.readOnly() || st.columnCount() == 0)
    throw StorageError(0, "The SQL query call takes one SELECT statement; use the execute call "
                          "for other statements.");

  // Every column's three tags in one block, each followed by Buffer::kPad readable bytes.
  struct Tags {
    size_t open, close, empty;
    size_t openSize, closeSize, emptySize;
  };
  const int columns = st.columnCount();
  std::vector<Tags> tags(columns);
  std::string pool;
  auto add = [&pool](const std::string& tag, size_t& at, size_t& size) {
    at = pool.size();
    size = tag.size();
    pool += tag;
    pool.append(Buffer::kPad, '\0');
  };
  for (int c = 0; c < columns; ++c) {
    // On a server the names come back as the schema and the query spell them.
    std::string name = XmlElementName(st.columnName(c));
    add("<" + name + ">", tags[c].open, tags[c].openSize);
    add("</" + name + ">", tags[c].close, tags[c].closeSize);
    add("<" + name + "/>", tags[c].empty, tags[c].emptySize);
  }
  const char* tagText = pool.data();

  Buffer out;
  out.append(kHeader);
  bool any = false;
  auto textCell = [&](const Tags& tag, std::string_view t) {
    if (t.empty()) {
      out.appendPadded(tagText + tag.empty, tag.emptySize);
    } else {
      out.appendPadded(tagText + tag.open, tag.openSize);
      EscapeInto(out, t);
      out.appendPadded(tagText + tag.close, tag.closeSize);
    }
  };
  while (st.step()) {
    if (!any) {
      out.append("<Result><Data>", 14);
      any = true;
    }
    out.append("<Row>", 5);
    for (int c = 0; c < columns; ++c) {
      const Tags& tag = tags[c];
      if (!s) {
        // A server sends every value as text.
        textCell(tag, st.isNull(c) ? std::string_view() : st.textView(c));
        continue;
      }
      switch (sqlite3_column_type(s, c)) {
        case SQLITE_NULL:
          out.appendPadded(tagText + tag.empty, tag.emptySize);
          break;
        case SQLITE_INTEGER:
          out.appendPadded(tagText + tag.open, tag.openSize);
          out.appendInteger(sqlite3_column_int64(s, c));
          out.appendPadded(tagText + tag.close, tag.closeSize);
          break;
        default:
          textCell(tag, {reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                         static_cast<size_t>(sqlite3_column_bytes(s, c))});
          break;
      }
    }
    out.append("</Row>", 6);
  }
  out.append(any ? std::string_view("</Data></Result>") : std::string_view("<Result/>"));
  return out.take();
}

}  // namespace valdo::modeltool::storage
