// The text forms of attribute values read by number: the two date forms, the Boolean texts of
// lists and of the library's own reads, and the entity replacement of plain detail texts.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::AttributeTexts {

// The date in the short form "yyyy/mm/dd" followed by the time "hh:mm:ss", a part that is zero
// left out (a date of day 0 shows its time alone).
std::string GeneralDate(double oleDate);
// The date alone, "yyyy/mm/dd".
std::string ShortDate(double oleDate);
// With display set "true" or "", else "True" or "False".
std::string BooleanText(bool value, bool display);
// Every HTML entity of the characters 0x80 to 0x9F of the ANSI code page replaced by the
// character itself; the text unchanged when that code page has no character at 0x82.
std::string ReplaceAnsiEntities(std::string text);

}  // namespace tessaly::AttributeTexts
