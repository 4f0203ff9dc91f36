/*
 * Converts text between UTF-8, UTF-16 and Windows code pages and compares ASCII names without
 * case. The UTF conversions share one decoder, NextCodePoint, which turns ill-formed bytes into
 * U+FFFD and moves on, so they agree about bad input. Other code pages go through iconv, with a
 * replacement put in wherever it stops. The ANSI code page comes from the environment, and the
 * only state kept between calls is the last locale looked up, guarded by a mutex.
 */
#include "platform/text/utf.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

namespace valdo::text {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

// pos must lie inside the text. At least one byte is consumed on each call, good or bad, which is
// what lets the loops built on it come to an end.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only code points beyond
  // U+10FFFF. For these, for a stray continuation byte and for a sequence the text cuts short, one
  // byte is skipped and decoding resumes at the next.
  if (len == 0 || b0 < 0xC2 || b0 > 0xF4 || pos + len > s.size()) {
    ++pos;
    return kReplacement;
  }
  // Keeps the payload bits of the lead byte: for three bytes the mask is 0x7F >> 3 = 0x0F, so 0xE6
  // gives 6.
  char32_t cp = b0 & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Stops in front of the byte that does not fit, so that it is decoded in its own right: 0xE6
      // "AB" gives U+FFFD and then "A".
      pos += i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += len;
  // The smallest code point for each length, indexed by the length; anything lower is an overlong
  // form. 0xE0 0x80 0xAF decodes to 0x2F, below 0x800, and becomes one replacement for all three
  // bytes.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values out of range are replaced first, so what is appended is well-formed
  // UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough without growing: no sequence gives more units than it has bytes, since four bytes give
  // two units and a bad byte gives one.
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, pos);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // For 0xD83D 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half is then
      // stepped over, or it would be taken for a lone surrogate next.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf8ToUtf16LeBytes(std::string_view utf8) {
  std::string out;
  AppendUtf16LeBytes(out, utf8);
  return out;
}

void AppendUtf16LeBytes(std::string& out, std::string_view utf8) {
  // At most two bytes per byte of UTF-8 (four for four), written in place.
  const size_t start = out.size();
  out.resize(start + utf8.size() * 2);
  char* to = out.data() + start;
  auto put = [&to](char16_t c) {
    *to++ = static_cast<char>(c & 0xFF);
    *to++ = static_cast<char>(c >> 8);
  };
  for (size_t pos = 0; pos < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[pos]);
    // A short way for ASCII with the same result as NextCodePoint.
    if (b < 0x80) {
      put(b);
      ++pos;
      continue;
    }
    char32_t cp = NextCodePoint(utf8, pos);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
  // Cuts off the unused part of the estimate. The pointer is still valid because out has not been
  // resized since it was taken.
  out.resize(static_cast<size_t>(to - out.data()));
}

size_t Utf8WholePrefix(std::string_view utf8) {
  // Only the last three bytes can belong to a character that has not ended.
  const size_t size = utf8.size();
  // Walks back to the last lead byte and compares the length it announces with the bytes present.
  // For "ab" 0xE6 0x97 the lead is found at back = 2 and wants 3, so the answer is 4 - 2 = 2.
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto b = static_cast<unsigned char>(utf8[size - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: its lead lies further back
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return len > back ? size - back : size;
  }
  // Reached for an empty text or when only continuation bytes were seen; a four-byte character
  // would then already be complete, so there is nothing to wait for.
  return size;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  std::u16string w;
  w.reserve(bytes.size() / 2);
  // Without the casts to unsigned char, a low byte such as 0xE5 would be sign-extended where char
  // is signed and overwrite the high half of the unit.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    w += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return Utf16ToUtf8(w);
}

namespace {

// The null for an unlisted number is what IsKnownCodePage tests and what makes both conversions
// fall back to CP1252.
const char* IconvName(unsigned codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 874: return "CP874";
    case 437: return "CP437";
    case 850: return "CP850";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 10000: return "MACINTOSH";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    default: return nullptr;
  }
}

// iconv descriptors are not thread-safe; each conversion opens its own. Opening is cheap
// next to the texts converted here (RTF bodies, registry values).
std::string Convert(std::string_view in, const char* from, const char* to, bool toUtf8) {
  // iconv_open takes the target first and the source second.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * (toUtf8 ? 2 : 1) + 8);
  // iconv wants a non-const pointer to its input but does not write through it.
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Appended before the error is looked at, because iconv may have converted a good part of the
    // text before it stopped.
    out.append(buf, dst - buf);
    if (rc == static_cast<size_t>(-1)) {
      // The buffer is merely full; src and srcLeft have moved on, and the next round continues
      // with an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace one unit and go on.
      if (toUtf8) {
        // One byte is given up and the next is tried as the start of a character.
        out += "\xEF\xBF\xBD";
        ++src;
        --srcLeft;
      } else {
        // The source is UTF-8 here, so a whole character is skipped and yields one "?" however
        // many bytes it has.
        size_t pos = 0;
        std::string_view rest(src, srcLeft);
        NextCodePoint(rest, pos);
        out += '?';
        src += pos;
        srcLeft -= pos;
      }
    }
  }
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  // A call without input makes iconv write what is needed to return to its initial state, which
  // matters for encodings that keep a shift state.
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, dst - buf);
  iconv_close(cd);
  return out;
}

}  // namespace

bool IsKnownCodePage(unsigned codePage) { return IconvName(codePage) != nullptr; }

std::string CodePageToUtf8(std::string_view bytes, unsigned codePage) {
  // UTF-8 to UTF-8 does not go through iconv: decoding and encoding again replaces ill-formed
  // bytes as the other functions here do.
  if (codePage == 65001) {
    std::string out;
    for (size_t pos = 0; pos < bytes.size();) AppendUtf8(out, NextCodePoint(bytes, pos));
    return out;
  }
  const char* name = IconvName(codePage);
  return Convert(bytes, name ? name : "CP1252", "UTF-8", true);
}

std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage) {
  if (codePage == 65001) return std::string(utf8);
  const char* name = IconvName(codePage);
  return Convert(utf8, "UTF-8", name ? name : "CP1252", false);
}

unsigned CodePageOfCodeSet(std::string_view codeSet) {
  // The name is reduced to lower case without "-" and "_", so "Shift_JIS" is compared as
  // "shiftjis".
  std::string key;
  for (char c : codeSet)
    if (c != '-' && c != '_') key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (key == "utf8") return 65001;
  if (key == "shiftjis" || key == "sjis" || key == "cp932" || key == "eucjp") return 932;
  return 1252;
}

namespace {

// The locale a program started in this environment takes for its character type, as setlocale
// with "" chooses it.
std::string LocaleOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "C";
}

std::string CodeSetOfLocale(const std::string& locale) {
  const size_t dot = locale.find('.');
  // For "de_DE.UTF-8@euro" the dot is at 5 and the "@" at 11, which leaves 5 characters, "UTF-8".
  // Without an "@" the count becomes huge and substr stops at the end of the name.
  if (dot != std::string::npos) return locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
  // A name without a code set ("ja_JP") has the one its definition gives.
  locale_t loc = newlocale(LC_CTYPE_MASK, locale.c_str(), locale_t(nullptr));
  // A locale that is not installed gives an empty name, which CodePageOfCodeSet turns into 1252.
  if (!loc) return {};
  // Copied into a string before freelocale, since the returned pointer may not outlive the locale.
  std::string codeSet = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  return codeSet;
}

}  // namespace

unsigned AnsiCodePage() {
  const char* v = std::getenv("VALDO_ANSI_CODEPAGE");
  if (v && *v) {
    // Text that is no number reads as 0, which is not a known code page, so the locale decides
    // instead.
    unsigned cp = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    if (IsKnownCodePage(cp)) return cp;
  }
  // Asked at every read and write of a text file: the locale's code set is looked up once for
  // each locale name the environment holds.
  static std::mutex mutex;
  static std::string locale;
  // 0 stands for "nothing looked up yet"; CodePageOfCodeSet does not return it.
  static unsigned codePage = 0;
  // The environment is read on each call, so a changed variable takes effect at the next one; only
  // the lookup behind the name is saved.
  const std::string now = LocaleOfEnvironment();
  std::lock_guard lock(mutex);
  if (codePage == 0 || now != locale) {
    locale = now;
    codePage = CodePageOfCodeSet(CodeSetOfLocale(now));
  }
  return codePage;
}

// Independent of the locale, unlike tolower. Bytes above 0x7F pass unchanged, so UTF-8 sequences
// stay intact.
static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
static char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  // The sizes are compared first because the subtraction would wrap around for a text shorter than
  // its ending.
  return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

}  // namespace valdo::text
