// Text encodings: the stand-in of the platform's wide-character and code-page conversions.
//
// Inside the system every string is UTF-8. UTF-16LE appears only where a wire format or a file
// format demands it (window-message records, multi-string registry values); legacy 8-bit text
// appears in RTF (\ansicpg, \'hh) and where "the ANSI code page" is named. The ANSI code page is
// the code set of the environment's locale (LC_ALL, LC_CTYPE, LANG: UTF-8 is 65001, Shift_JIS and
// EUC-JP are 932, anything else 1252); the environment variable VALDO_ANSI_CODEPAGE forces one.
//
// All functions are pure and thread-safe. Invalid input never throws: ill-formed UTF-8 or
// UTF-16 becomes U+FFFD, and a byte without a mapping in a code page becomes '?' (as the
// platform's best-fit conversions do).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace valdo::text {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// UTF-16LE bytes (no terminator) of a UTF-8 text, and back; odd trailing byte is dropped.
std::string Utf8ToUtf16LeBytes(std::string_view utf8);
// The same bytes appended to out, for a text converted a piece at a time.
void AppendUtf16LeBytes(std::string& out, std::string_view utf8);
// The length of the longest start of a UTF-8 text that does not end within a character: where
// a text comes in pieces, the rest waits for the next piece, so that each character converts as
// it would in the whole text.
size_t Utf8WholePrefix(std::string_view utf8);
std::string Utf16LeBytesToUtf8(std::string_view bytes);

// Windows code page numbers (1252, 932, 65001 ...) to and from UTF-8, through iconv.
// An unknown code page is treated as 1252.
std::string CodePageToUtf8(std::string_view bytes, unsigned codePage);
std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage);
bool IsKnownCodePage(unsigned codePage);

unsigned AnsiCodePage();
// The Windows code page that stands for a locale's code set ("UTF-8", "ISO-8859-1", "EUC-JP" ...).
unsigned CodePageOfCodeSet(std::string_view codeSet);

// Case-insensitive comparison for ASCII letters only, as names of keys and members compare.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view end);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);

// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char c);

// Code points of a UTF-8 text, one at a time; advances pos, returns U+FFFD on bad input.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace valdo::text
