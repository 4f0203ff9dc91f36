/*
 * Cuts RTF text into tokens, one for each Next call, moving pos_ forward over the input. Next
 * skips line ends and null bytes, decides by the first character, and hands a backslash before a
 * letter to ControlWord, which also takes the parameter and the \bin data. Token names are views
 * into the input, so it must outlive them. Once the input is used up, further calls return End.
 */
#include "lexer.h"

#include <cstdint>
#include <limits>

#include "platform/text/utf.h"

namespace valdo::rtf {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Lexer::AtBlankEnd() const {
  for (std::size_t i = pos_; i < in_.size(); ++i) {
    char c = in_[i];
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0') return false;
  }
  return true;
}

Token Lexer::Next() {
  Token t;
  while (pos_ < in_.size()) {
    char c = in_[pos_];
    if (c == '\r' || c == '\n' || c == '\0') {
      ++pos_;
      continue;
    }
    if (c == '{') {
      ++pos_;
      t.kind = Token::Open;
      return t;
    }
    if (c == '}') {
      ++pos_;
      t.kind = Token::Close;
      return t;
    }
    if (c != '\\') {
      std::size_t start = pos_;
      while (pos_ < in_.size()) {
        char d = in_[pos_];
        if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n' || d == '\0') break;
        ++pos_;
      }
      t.kind = Token::Text;
      t.name = in_.substr(start, pos_ - start);
      return t;
    }
    // A lone backslash at the very end is dropped.
    if (pos_ + 1 >= in_.size()) {
      pos_ = in_.size();
      break;
    }
    char next = in_[pos_ + 1];
    if (IsLetter(next)) return ControlWord();
    if (next == '\'') {
      int hi = pos_ + 2 < in_.size() ? text::HexDigitValue(in_[pos_ + 2]) : -1;
      int lo = pos_ + 3 < in_.size() ? text::HexDigitValue(in_[pos_ + 3]) : -1;
      if (hi < 0 || lo < 0) {  // a broken \'h: drop the escape, keep what follows as text
        pos_ += 2;
        continue;
      }
      pos_ += 4;
      t.kind = Token::Hex;
      t.byte = static_cast<unsigned char>(hi * 16 + lo);
      return t;
    }
    pos_ += 2;
    t.kind = Token::Symbol;
    // For a backslash before CR LF, the CR gives the line end here and the next call skips the LF.
    t.symbol = next == '\r' ? '\n' : next;
    return t;
  }
  t.kind = Token::End;
  return t;
}

Token Lexer::ControlWord() {
  Token t;
  t.kind = Token::Word;
  std::size_t start = ++pos_;
  while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
  t.name = in_.substr(start, pos_ - start);
  bool negative = false;
  // The minus belongs to the number only when a digit follows; otherwise it stays as text.
  if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
    negative = true;
    ++pos_;
  }
  if (pos_ < in_.size() && IsDigit(in_[pos_])) {
    // Absurdly long numbers saturate instead of overflowing.
    std::int64_t value = 0;
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      // Growth stops once value reaches 2^40, so the product stays far inside 64 bits while the
      // clamps below still see a number too large for int.
      if (value < (std::int64_t{1} << 40)) value = value * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) value = std::numeric_limits<int>::min();
    t.hasParam = true;
    t.param = static_cast<int>(value);
  }
  // One space ends the word and is not text; a second one is. For \bin the data starts right after
  // it.
  if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
  if (t.name == "bin") {
    // A missing, zero or negative length gives empty data, and one past the end is cut to what is
    // left.
    std::size_t count = t.param > 0 ? static_cast<std::size_t>(t.param) : 0;
    if (count > in_.size() - pos_) count = in_.size() - pos_;
    t.kind = Token::Binary;
    t.name = in_.substr(pos_, count);
    pos_ += count;
  }
  return t;
}

}  // namespace valdo::rtf
