/*
 * Maps RTF font character sets to code pages and back with one table, and finds characters cut in
 * half in double-byte text. A number without an entry gives the caller's ANSI code page in one
 * direction and 0 in the other. EndsWithLeadByte tells a caller that the string needs one more
 * byte before it can be decoded.
 */
#include "charsets.h"

#include <iterator>

#include "platform/text/utf.h"

namespace valdo::rtf {

namespace {

struct CharsetCodePage {
  int charset;
  unsigned codePage;
};

// Character set numbers of the RTF font table; part of the file format.
constexpr CharsetCodePage kCharsets[] = {
    {77, 10000}, {128, 932}, {129, 949}, {134, 936}, {136, 950},  {161, 1253}, {162, 1254},
    {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
    {255, 437},
};

bool IsLeadByte(unsigned char b, unsigned codePage) {
  switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

}  // namespace

unsigned CodePageOfCharset(int charset, unsigned ansiCodePage) {
  for (const auto& entry : kCharsets)
    if (entry.charset == charset)
      return text::IsKnownCodePage(entry.codePage) ? entry.codePage : ansiCodePage;
  return ansiCodePage;
}

int CharsetOfCodePage(unsigned codePage) {
  for (const auto& entry : kCharsets)
    if (entry.codePage == codePage) return entry.charset;
  return 0;
}

// Walks from the start because a trail byte can have the value of a lead byte: in code page 932
// the bytes 0x83 0x83 are one whole character and give false, though the last byte alone looks
// like a lead.
bool EndsWithLeadByte(std::string_view bytes, unsigned codePage) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (IsLeadByte(static_cast<unsigned char>(bytes[i]), codePage)) {
      if (i + 1 == bytes.size()) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace valdo::rtf
