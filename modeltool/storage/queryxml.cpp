#include "modeltool/storage/queryxml.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The document grows in one malloc'd block: realloc moves large blocks by remapping pages
// instead of copying them, which keeps the hot loop to plain memcpy.
class Buffer {
 public:
  Buffer() : data_(static_cast<char*>(std::malloc(kInitial))), cap_(kInitial) {
    if (!data_) throw std::bad_alloc();
  }
  ~Buffer() { std::free(data_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void append(const char* p, size_t n) {
    if (len_ + n > cap_) grow(n);
    std::memcpy(data_ + len_, p, n);
    len_ += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void appendInteger(int64_t v) {
    if (len_ + 24 > cap_) grow(24);
    len_ = static_cast<size_t>(std::to_chars(data_ + len_, data_ + len_ + 24, v).ptr - data_);
  }
  // Short pieces (tags) come from storage with kPad readable bytes after them and are copied
  // in one fixed-size move instead of a call per piece.
  static constexpr size_t kPad = 32;
  void appendPadded(const char* p, size_t n) {
    if (n > kPad) return append(p, n);
    if (len_ + kPad > cap_) grow(kPad);
    std::memcpy(data_ + len_, p, kPad);
    len_ += n;
  }
  // The document as the caller's string. Its pages are fresh memory; asking for large pages
  // makes filling them a few hundred faults instead of one per 4 KiB.
  std::string take() const {
    std::string text;
    text.reserve(len_);
    AdviseLargePages(text.data(), len_);
    text.append(data_, len_);
    return text;
  }
  void clear() { len_ = 0; }
  // A large block is given back rather than kept for the next query: a caller that reads a
  // large answer (the open) needs the memory more than the next query needs warm pages.
  void trim() {
    if (cap_ > kKeep) {
      std::free(data_);
      data_ = static_cast<char*>(std::malloc(kInitial));
      cap_ = data_ ? kInitial : 0;
      len_ = 0;
      if (!data_) throw std::bad_alloc();
    }
  }

 private:
  static constexpr size_t kInitial = 1 << 16;
  static constexpr size_t kKeep = size_t{16} << 20;
  void grow(size_t n) {
    size_t cap = cap_ * 2;
    while (cap < len_ + n) cap *= 2;
    char* p = static_cast<char*>(std::realloc(data_, cap));
    if (!p) throw std::bad_alloc();
    data_ = p;
    cap_ = cap;
    AdviseLargePages(data_ + len_, cap_ - len_);
  }
  char* data_;
  size_t cap_;
  size_t len_ = 0;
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

  // Kept per thread (up to kKeep): the pages of small and middling answers stay mapped.
  thread_local Buffer out;
  out.clear();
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
  std::string text = out.take();
  out.trim();
  return text;
}

}  // namespace valdo::modeltool::storage
