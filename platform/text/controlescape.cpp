/*
 * Writes control characters that XML forbids as tokens such as _x0001_, and turns such tokens
 * back. An underscore that could begin a token is escaped too, so text that already looks like one
 * survives the round trip.
 */
#include "platform/text/controlescape.h"

#include <cstring>

namespace valdo::text {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code of the token at p (n bytes available), or -1 when none starts there.
int TokenAt(const char* p, size_t n) {
  if (n < kControlTokenSize || p[0] != '_' || p[1] != 'x' || p[6] != '_') return -1;
  int code = 0;
  for (int i = 2; i < 6; ++i) {
    int v = HexValue(p[i]);
    if (v < 0) return -1;
    code = code * 16 + v;
  }
  return code;
}

}  // namespace

// The closing underscore is not required. In _x0001 followed by a forbidden control, that
// control's token would supply it, and the plain text would then be read as a token.
bool UnderscoreNeedsEscape(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at + 1] != 'x') return false;
  for (size_t i = at + 2; i < at + 6; ++i)
    if (HexValue(text[i]) < 0) return false;
  return true;
}

// Needs room for seven characters and writes no terminator. An underscore, 5F, gives _x005F_.
void WriteControlToken(char* out, unsigned char c) {
  out[0] = '_';
  out[1] = 'x';
  out[2] = '0';
  out[3] = '0';
  out[4] = kHex[c >> 4];
  out[5] = kHex[c & 15];
  out[6] = '_';
}

void AppendControlToken(std::string& out, unsigned char c) {
  char token[kControlTokenSize];
  WriteControlToken(token, c);
  out.append(token, kControlTokenSize);
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (IsXmlForbiddenControl(c) || (c == '_' && UnderscoreNeedsEscape(text, i)))
      AppendControlToken(out, c);
    else
      out.push_back(static_cast<char>(c));
  }
  return out;
}

// Returns the new length; bytes beyond it are leftovers. Writing never overtakes reading, since a
// token shrinks to one character.
size_t UnescapeControlsInPlace(char* text, size_t size) {
  const char* first = static_cast<const char*>(std::memchr(text, '_', size));
  if (!first) return size;
  size_t read = static_cast<size_t>(first - text), write = read;
  while (read < size) {
    int code = text[read] == '_' ? TokenAt(text + read, size - read) : -1;
    // Other codes, such as _x0041_, stay as text. The range test comes before the cast, which
    // would cut 0x0101 down to 1. A decoded underscore is not scanned again, so _x005F_x0001_
    // gives _x0001_.
    if (code == '_' || (code >= 0 && code < 0x20 && IsXmlForbiddenControl(static_cast<unsigned char>(code)))) {
      text[write++] = static_cast<char>(code);
      read += kControlTokenSize;
    } else {
      text[write++] = text[read++];
    }
  }
  return write;
}

std::string UnescapeControls(std::string_view text) {
  std::string out(text);
  out.resize(UnescapeControlsInPlace(out.data(), out.size()));
  return out;
}

}  // namespace valdo::text
