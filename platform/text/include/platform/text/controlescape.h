// The one reversible escape of the characters XML 1.0 cannot carry at all (U+0001-U+001F but
// tab, line feed and carriage return; not even as character references).
//
// In XML text such a character is written "_xHHHH_" (its code in four hexadecimal digits), and
// a "_" of the text that is followed by "x" and four hexadecimal digits is written "_x005F_",
// so that decoding every "_xHHHH_" token gives the text back exactly. Every writer of XML text
// that may hold such characters escapes with these functions and every reader decodes with
// them; nothing else writes or reads the tokens.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace valdo::text {

// A control character that XML cannot carry.
constexpr bool IsXmlForbiddenControl(unsigned char c) {
  return c >= 0x01 && c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Whether the "_" at text[at] must be escaped: "x" and four hexadecimal digits follow it.
bool UnderscoreNeedsEscape(std::string_view text, size_t at);

// Appends the token of c (a forbidden control character or "_"): "_x" + 4 hex digits + "_".
void AppendControlToken(std::string& out, unsigned char c);
constexpr size_t kControlTokenSize = 7;
void WriteControlToken(char* out, unsigned char c);

// The text with every forbidden control character and every such "_" written as its token.
std::string EscapeControls(std::string_view text);
// Every token of text replaced by its character.
std::string UnescapeControls(std::string_view text);
// The same in place; answers the new length (never longer).
size_t UnescapeControlsInPlace(char* text, size_t size);

}  // namespace valdo::text
