// Splits RTF text into tokens: braces, control words with their parameters, control symbols,
// text, \'hh bytes and \bin data. Line ends in the source are not text and are dropped.
#pragma once

#include <cstddef>
#include <string_view>

namespace valdo::rtf {

struct Token {
  enum Kind { End, Open, Close, Word, Symbol, Text, Hex, Binary };
  Kind kind = End;
  std::string_view name;  // Word: the letters; Text, Binary: the bytes
  bool hasParam = false;
  int param = 0;      // clamped to the 32-bit range
  char symbol = 0;    // Symbol: the character after the backslash ('\n' for a line end)
  unsigned char byte = 0;  // Hex
};

class Lexer {
 public:
  explicit Lexer(std::string_view input) : in_(input) {}
  Token Next();
  // True when only white space is left.
  bool AtBlankEnd() const;

 private:
  Token ControlWord();
  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace valdo::rtf
