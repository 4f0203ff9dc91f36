/*
 * Converts between registry-export text and a Key tree. Reading first brings the text to UTF-8
 * without a byte order mark, then a line-driven parser adds each value to the key whose header
 * came last. Hex data is the exception to one entry per line: it pulls its continuation lines from
 * the same cursor. Writing walks the tree depth first and picks for each value a notation that the
 * parser reads back. The first malformed entry ends parsing with a RegistryError, so no partial
 * tree is returned.
 */
#include "hive_format.h"

#include <cstdio>

#include "platform/text/utf.h"

namespace valdo::win::hive {

namespace {

constexpr size_t kHexWrapColumn = 76;  // regedit keeps hex lines within 80 columns

class Parser {
 public:
  Parser(std::string_view text, std::string_view hiveName, std::string_view source)
      : text_(text), hiveName_(hiveName), source_(source) {}

  Key Parse() {
    Key root;
    root.name = std::string(hiveName_);
    Key* current = nullptr;
    bool headerSeen = false;
    std::string_view line;
    while (NextLine(line)) {
      line = Trim(line);
      if (line.empty() || line.front() == ';') continue;
      // Blank and comment lines are skipped before this test, so they may precede the file header.
      if (!headerSeen) {
        if (line != kFileHeader) Fail("not a registry file: the first line must be \"" +
                                      std::string(kFileHeader) + "\"");
        headerSeen = true;
        continue;
      }
      if (line.front() == '[') {
        // Creating a key can move other keys inside their vectors, so an older pointer might
        // dangle. Current is therefore replaced at every header, and adding values in between
        // moves no key.
        current = &KeyHeader(root, line);
      } else if (line.front() == '@' || line.front() == '"') {
        if (!current) Fail("a value before the first key");
        ValueLine(*current, line);
      } else {
        Fail("neither a key nor a value");
      }
    }
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw RegistryError("damaged registry file " + std::string(source_) + " line " +
                        std::to_string(lineNo_) + ": " + why);
  }

  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  }

  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    // Steps past the line break. For a last line without one this lands beyond the end of the
    // text, which the first test of the next call catches.
    pos_ = end + 1;
    ++lineNo_;
    return true;
  }

  Key& KeyHeader(Key& root, std::string_view line) {
    if (line.back() != ']') Fail("a key line must end with ']'");
    // The line starts with '[' and ends with ']', so it has at least two characters and the
    // subtraction cannot wrap.
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == '-') Fail("a deletion entry has no place in a hive file");
    std::string_view first = path.substr(0, path.find('\\'));
    if (CompareNoCase(first, hiveName_) != 0)
      Fail("key outside " + std::string(hiveName_) + ": " + std::string(path));
    // The rest still begins with a backslash, which the path split drops: for
    // "HKEY_CURRENT_USER\A\B" it is "\A\B", giving A and then B. A header naming just the hive
    // yields the root itself.
    return CreateKey(root, path.substr(first.size()));
  }

  // A quoted text starting at s[0] == '"'; returns the unescaped text, advances s past it.
  std::string Quoted(std::string_view& s) {
    std::string out;
    size_t i = 1;
    for (; i < s.size() && s[i] != '"'; ++i) {
      // Only an escaped backslash or quote loses its leading backslash; before other characters it
      // is kept. So a\\b reads as a\b, while a\tb stays as it is.
      if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) ++i;
      out += s[i];
    }
    if (i >= s.size()) Fail("a text without its closing quote");
    s.remove_prefix(i + 1);
    return out;
  }

  void ValueLine(Key& key, std::string_view line) {
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      name = Quoted(line);
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') Fail("'=' expected after the value name");
    line = Trim(line.substr(1));
    // The name stays empty for '@', which is how the default value is stored. If a name occurs
    // twice under one key, ignoring case, the later data wins.
    key.SetValue(name, Data(line));
  }

  RegistryValue Data(std::string_view data) {
    if (data.empty()) Fail("a value without data");
    if (data.front() == '"') {
      std::string s = Quoted(data);
      if (!Trim(data).empty()) Fail("text after the closing quote");
      return RegistryValue::String(std::move(s));
    }
    if (data.front() == '-') Fail("a deletion entry has no place in a hive file");
    if (data.starts_with("dword:")) {
      std::string_view digits = data.substr(6);
      // Eight digits fill exactly 32 bits, so the shifts below lose nothing. Shorter forms are
      // accepted: "dword:1f" gives 31.
      if (digits.empty() || digits.size() > 8) Fail("a dword needs 1 to 8 hex digits");
      uint32_t v = 0;
      for (char c : digits) v = (v << 4) | HexDigit(c);
      return RegistryValue::Dword(v);
    }
    if (!data.starts_with("hex")) Fail("unknown data: " + std::string(data));
    // Plain "hex:" means binary; a number in parentheses, itself written in hex, selects another
    // type, so "hex(b):" is type 11.
    uint32_t type = static_cast<uint32_t>(ValueType::Binary);
    data.remove_prefix(3);
    if (!data.empty() && data.front() == '(') {
      size_t close = data.find(')');
      // A closing parenthesis at index 1 means that the type is empty, as in "hex():".
      if (close == std::string_view::npos || close == 1) Fail("bad hex(type)");
      type = 0;
      for (char c : data.substr(1, close - 1)) type = (type << 4) | HexDigit(c);
      data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':') Fail("':' expected after hex");
    return Typed(type, HexBytes(std::string(data.substr(1))));
  }

  uint32_t HexDigit(char c) const {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    Fail(std::string("not a hex digit: '") + c + "'");
  }

  // "01,02,\" continues on the next line.
  std::vector<uint8_t> HexBytes(std::string data) {
    // Each continuation is trimmed before it is appended, so its own trailing backslash ends up
    // last and keeps the loop going. These lines bypass the main loop, so a blank or comment line
    // gets no special treatment here.
    while (!data.empty() && data.back() == '\\') {
      data.pop_back();
      std::string_view next;
      if (!NextLine(next)) Fail("hex data continued past the end of the file");
      data += Trim(next);
    }
    std::vector<uint8_t> bytes;
    std::string_view rest = data;
    // Empty data gives no bytes and a trailing comma is tolerated, so "01,02," yields two bytes.
    // An empty item between commas, as in "01,,02", is an error.
    while (!(rest = Trim(rest)).empty()) {
      size_t comma = rest.find(',');
      std::string_view item = Trim(rest.substr(0, comma));
      if (item.empty() || item.size() > 2) Fail("bad hex byte in: " + data);
      uint32_t b = 0;
      for (char c : item) b = (b << 4) | HexDigit(c);
      bytes.push_back(static_cast<uint8_t>(b));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return bytes;
  }

  std::string Utf16Text(const std::vector<uint8_t>& bytes) {
    if (bytes.size() % 2) Fail("UTF-16 text of an odd byte count");
    size_t n = bytes.size();
    // At most one terminator is removed, and text without one is accepted too.
    if (n >= 2 && bytes[n - 1] == 0 && bytes[n - 2] == 0) n -= 2;  // the terminator
    return text::Utf16LeBytesToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
  }

  RegistryValue Typed(uint32_t type, const std::vector<uint8_t>& bytes) {
    switch (static_cast<ValueType>(type)) {
      case ValueType::Binary:
        return RegistryValue::Binary(bytes);
      case ValueType::String:
        return RegistryValue::String(Utf16Text(bytes));
      case ValueType::ExpandString:
        return RegistryValue::ExpandString(Utf16Text(bytes));
      case ValueType::Dword:
      case ValueType::Qword: {
        size_t width = static_cast<ValueType>(type) == ValueType::Dword ? 4 : 8;
        if (bytes.size() != width) Fail("a number of the wrong byte count");
        uint64_t v = 0;
        // The bytes are stored lowest first, so the loop runs from the last one down: 10 00 00 00
        // becomes 16.
        for (size_t i = width; i-- > 0;) v = (v << 8) | bytes[i];
        if (width == 4) return RegistryValue::Dword(static_cast<uint32_t>(v));
        return RegistryValue::Qword(v);
      }
      case ValueType::MultiString: {
        if (bytes.size() % 2) Fail("UTF-16 text of an odd byte count");
        std::vector<std::string> items;
        size_t start = 0;
        // Looks for zero UTF-16 units, two bytes at a time. For 61 00 00 00 62 00 00 00 00 00 it
        // stores "a" at i = 2 and "b" at i = 6, then stops at i = 8, where i equals start.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
          if (bytes[i] || bytes[i + 1]) continue;
          if (i == start) break;  // an empty string ends the list
          items.push_back(text::Utf16LeBytesToUtf8(
              std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, i - start)));
          start = i + 2;
        }
        return RegistryValue::Multi(std::move(items));
      }
    }
    Fail("unsupported value type hex(" + std::to_string(type) + ")");
  }

  // These are views, so the text and both names must outlive the parser.
  std::string_view text_;
  std::string_view hiveName_;
  std::string_view source_;
  size_t pos_ = 0;
  size_t lineNo_ = 0;
};

// The inverse of Quoted: it doubles backslashes and escapes quotes, the two sequences that the
// reader undoes.
std::string Escaped(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

void AppendHex(std::string& out, std::string_view prefix, std::string_view bytes) {
  out += prefix;
  // The value name counts towards the width of the first line. If out holds no line break, rfind
  // returns npos and adding 1 wraps to 0, so the whole string is measured.
  size_t column = out.size() - (out.rfind('\n') + 1);
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
    out += buf;
    column += 2;
    // No comma or wrap follows the last byte, so the output never ends in a dangling continuation.
    // Empty data leaves just the prefix and a line end.
    if (i + 1 == bytes.size()) break;
    out += ',';
    ++column;
    // Wrapping happens after a comma, so bytes are never split. A full continuation line has two
    // spaces and 25 bytes of three characters each, 77 in all, plus the backslash.
    if (column >= kHexWrapColumn) {
      out += "\\\n  ";
      column = 2;
    }
  }
  out += '\n';
}

// Appends the two-byte terminator that Utf16Text strips again on reading.
std::string Utf16Block(std::string_view utf8) {
  std::string b = text::Utf8ToUtf16LeBytes(utf8);
  b.append(2, '\0');
  return b;
}

std::string LittleEndian(uint64_t v, size_t width) {
  std::string b;
  for (size_t i = 0; i < width; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

void AppendValue(std::string& out, const std::string& name, const RegistryValue& v) {
  std::string head = name.empty() ? "@=" : Escaped(name) + "=";
  switch (v.type) {
    case ValueType::String: {
      const auto& s = std::get<std::string>(v.data);
      // The explicit length of 3 keeps the NUL in the search set; as a plain C string the literal
      // would end before it.
      if (s.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos)
        out += head + Escaped(s) + "\n";
      else  // a line break or NUL cannot stand inside a quoted text
        AppendHex(out, head + "hex(1):", Utf16Block(s));
      return;
    }
    case ValueType::ExpandString:
      AppendHex(out, head + "hex(2):", Utf16Block(std::get<std::string>(v.data)));
      return;
    case ValueType::Dword: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "dword:%08x", std::get<uint32_t>(v.data));
      out += head + buf + "\n";
      return;
    }
    case ValueType::Qword:
      AppendHex(out, head + "hex(b):", LittleEndian(std::get<uint64_t>(v.data), 8));
      return;
    case ValueType::Binary: {
      const auto& b = std::get<std::vector<uint8_t>>(v.data);
      AppendHex(out, head + "hex:", std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      return;
    }
    case ValueType::MultiString: {
      std::string block;
      for (const std::string& s : std::get<std::vector<std::string>>(v.data)) block += Utf16Block(s);
      // Each item already has its own terminator; this extra zero unit is the empty string that
      // ends the list. An empty list is thus two zero bytes, which the parser reads back as no
      // items.
      block.append(2, '\0');
      AppendHex(out, head + "hex(7):", block);
      return;
    }
  }
}

void AppendKey(std::string& out, const Key& key, const std::string& path, bool isRoot) {
  // A root without values needs no header, because the parser creates the root itself. Other keys
  // are written even when empty, since they would otherwise vanish on the next load.
  if (!isRoot || !key.values.empty()) {
    out += "[" + path + "]\n";
    for (const auto& [name, value] : key.values) AppendValue(out, name, value);
    out += "\n";
  }
  for (const Key& sub : key.subkeys) AppendKey(out, sub, path + "\\" + sub.name, false);
}

}  // namespace

Key ParseHiveText(std::string_view text, std::string_view hiveName, std::string_view source) {
  // Declared outside the branch because text becomes a view into it and the parser reads that view
  // until Parse returns.
  std::string converted;
  if (text.starts_with("\xFF\xFE")) {  // a file saved by the platform's own editor
    converted = text::Utf16LeBytesToUtf8(text.substr(2));
    text = converted;
  } else if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  return Parser(text, hiveName, source).Parse();
}

std::string FormatHiveText(const Key& root, std::string_view hiveName) {
  std::string out = std::string(kFileHeader) + "\n\n";
  AppendKey(out, root, std::string(hiveName), true);
  return out;
}

}  // namespace valdo::win::hive
