/*
 * Implements the library's text helpers: reading and writing Boolean texts, replacing and escaping
 * text, splitting requirement IDs off element names, and temporary files. The split comes in two
 * forms: one works purely on its arguments, the other first fetches the missing texts from the ID
 * counters in the globals and then calls the first. RemoveIDFromName builds on the second form, so
 * it too needs the counter and passes its errors on.
 */
#include "manager/textfunctions.h"

#include <cmath>
#include <cstdlib>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "platform/text/utf.h"
#include "platform/win/temp_files.h"

namespace tessaly::GlobalFunctions {

namespace {

// Strips blanks and tabs only, not line ends. The result points into the caller's text and must
// not outlive it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number: sign, digits with an optional fraction, an optional exponent.
bool ParseNumber(std::string_view s, double& value) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while "-"
  // and "." are not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    if (expDigits == 0) return false;
    i = j;
  }
  // Something left over, as in "1x", means the text is not a number.
  if (i != s.size()) return false;
  // The copy supplies the terminating zero that strtod needs. The checks above have already kept
  // out forms strtod would accept by itself, such as "inf" or hexadecimal.
  value = std::strtod(std::string(s).c_str(), nullptr);
  return true;
}

// Turns a missing counter into an error the caller can report, before a call is made through it.
// The pointer is borrowed: the globals keep the reference.
valdo::com::IDispatch* Counter(const valdo::com::ComPtr<valdo::com::IDispatch>& counter) {
  if (!counter) Raise(kErrObjectNotSet);
  return counter.Get();
}

}  // namespace

bool StringToBool(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (valdo::text::EqualsNoCase(t, "true")) return true;
  if (valdo::text::EqualsNoCase(t, "false")) return false;
  double number = 0;
  if (ParseNumber(t, number)) return number != 0;
  // Compares the text as given, not the trimmed one, so "Wahr" with a blank around it is false.
  return text == "Wahr" || text == "Vrai";
}

std::string BoolToString(bool value) { return value ? "True" : "False"; }

std::string TrimTrailingNewline(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") text.remove_suffix(2);
  return std::string(text);
}

// from must not be empty, because empty text is found at every position and the search would not
// end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Steps over the inserted text, so replacing "&" by "&amp;" does not find its own ampersand
    // again.
    pos += to.size();
  }
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  ReplaceAll(text, from, to);
  return text;
}

void XmlEscape(std::string& text) {
  // The ampersand has to go first; done last, it would turn a fresh "&lt;" into "&amp;lt;".
  ReplaceAll(text, "&", "&amp;");
  ReplaceAll(text, ">", "&gt;");
  ReplaceAll(text, "<", "&lt;");
}

bool SplitIDFromName(std::string_view name, std::string& idNumber, std::string& rest, std::string_view separator,
                     std::string_view counterSuffix, std::string_view hierarchySeparator) {
  std::string_view sep = separator;
  if (sep.empty()) sep = counterSuffix.empty() ? std::string_view(" ") : counterSuffix;
  size_t at = name.find(sep);
  // A separator at position 0 leaves no head, and head.back() below needs at least one character.
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view head = name.substr(0, at);
  if (head.find(' ') != std::string_view::npos) return false;
  if (head.back() < '0' || head.back() > '9') return false;
  auto partOfNumber = [&](char c) {
    return (c >= '0' && c <= '9') || (hierarchySeparator.size() == 1 && c == hierarchySeparator[0]);
  };
  // Walks back from the end of the head: for "REQ1.2.3" with "." it goes from 8 down to 3, which
  // gives "1.2.3". The outputs are written only from here on, so a name that does not split leaves
  // both as they were.
  size_t start = head.size();
  while (start > 0 && partOfNumber(head[start - 1])) --start;
  idNumber = std::string(head.substr(start));
  rest = std::string(name.substr(at + sep.size()));
  return true;
}

bool SplitIDFromName(std::string_view name, std::string& idNumber, std::string& rest, std::string_view separator) {
  namespace com = valdo::com;
  std::string suffix;
  // The requirement counter is asked only when its suffix is needed, so a caller who gives a
  // separator can do without that counter.
  if (separator.empty()) suffix = com::CallMethod(Counter(Globals().RequirementIDCounter), "GetSuffix").ToString();
  // Read before the name is looked at, so without the current counter the call fails even for a
  // name that would not split.
  std::string hierarchy = com::GetProperty(Counter(Globals().CurrentAutoIDCounter), "HierarchySeparator").ToString();
  return SplitIDFromName(name, idNumber, rest, separator, suffix, hierarchy);
}

std::string RemoveIDFromName(std::string_view name, std::string_view separator) {
  std::string id, rest;
  return SplitIDFromName(name, id, rest, separator) ? rest : std::string(name);
}

std::string GetTempFolder() { return valdo::win::GetTempPath(); }

std::string GetTempFileName() { return valdo::win::GetTempFileName(GetTempFolder(), "dv"); }

}  // namespace tessaly::GlobalFunctions
