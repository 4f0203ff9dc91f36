/*
 * Splits an argument template at unquoted spaces and tabs, and joins arguments into a readable log
 * line. Placeholders are copied unreplaced, and spaces inside them do not split.
 */
#include "shell/programs/argumenttokens.h"

namespace dorvane {

std::vector<std::string> SplitArgumentTemplate(std::string_view text, PlaceholderForm form) {
  std::vector<std::string> tokens;
  std::string piece;
  // inPiece tells an empty quoted argument from no argument: "" yields an empty token, while a run
  // of spaces yields none.
  bool quoted = false, inPiece = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      inPiece = true;
      continue;
    }
    if ((c == ' ' || c == '\t') && !quoted) {
      if (inPiece) tokens.push_back(piece);
      piece.clear();
      inPiece = false;
      continue;
    }
    inPiece = true;
    // With DollarName, $a b$ c gives the tokens "$a b$" and "c". Inside quotes spaces do not split
    // anyway.
    if (c == '$' && !quoted && form != PlaceholderForm::None) {
      // The placeholder's closing mark; a missing one is the substitution's error to report.
      size_t close = std::string_view::npos;
      if (form == PlaceholderForm::ToolAttribute && i + 1 < text.size() && text[i + 1] == '%')
        close = text.find('%', i + 2);
      else if (form == PlaceholderForm::DollarName)
        close = text.find('$', i + 1);
      if (close != std::string_view::npos) {
        piece.append(text.substr(i, close - i + 1));
        i = close;
        continue;
      }
    }
    piece += c;
  }
  if (inPiece) tokens.push_back(piece);
  return tokens;
}

std::string JoinArgumentsForLog(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) {
    if (!line.empty()) line += ' ';
    // An empty argument is quoted too, or it would vanish from the line.
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
      line += a;
      continue;
    }
    line += '"';
    for (char c : a) {
      if (c == '"') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace dorvane
