// Shared text functions of the library (module GlobalFunctions): Boolean texts, line ends,
// XML escaping, requirement IDs inside element names, and temporary files.
//
// Stateless apart from what they read of the open project (the ID counters); failures of
// those reads reach the caller.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::GlobalFunctions {

// "True"/"False" in any case and numeric texts (0 false, any other number true); else true
// exactly for "Wahr" and "Vrai". Never fails.
bool StringToBool(std::string_view text);
std::string BoolToString(bool value);

// The text without one trailing CR LF.
std::string TrimTrailingNewline(std::string_view text);
// In place: every occurrence of from, left to right, to to (replaced text is not searched again).
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
// The same on a copy.
std::string Replaced(std::string text, std::string_view from, std::string_view to);
// In place: "&" to "&amp;", then ">" to "&gt;", then "<" to "&lt;".
void XmlEscape(std::string& text);

// Splits "REQ001 - Summary" into the ID number "001" and the rest "Summary": the head before
// the first separator must hold no blank and end in a digit; the ID number is the head's
// longest tail of digits and hierarchy separators (a separator of one character only). An
// empty separator means the requirement counter's suffix, and " " when that is empty too.
// The separator and suffix of the open project come from its ID counters; without them the
// call fails with "Object variable or With block variable not set".
bool SplitIDFromName(std::string_view name, std::string& idNumber, std::string& rest, std::string_view separator);
// The same with the counters' texts given.
bool SplitIDFromName(std::string_view name, std::string& idNumber, std::string& rest, std::string_view separator,
                     std::string_view counterSuffix, std::string_view hierarchySeparator);
// The rest when SplitIDFromName splits the name, else the name unchanged.
std::string RemoveIDFromName(std::string_view name, std::string_view separator);

// The temporary-files folder (with its trailing "/").
std::string GetTempFolder();
// A new, empty, uniquely named file "dv…" in that folder; raises when none can be made.
std::string GetTempFileName();

}  // namespace tessaly::GlobalFunctions
