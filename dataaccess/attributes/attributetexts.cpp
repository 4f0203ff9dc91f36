/*
 * Turns attribute values into the texts that the numbered columns show: dates, Booleans, and plain
 * text with its character entities resolved. Both date forms split the OLE date into its parts
 * first and build on the same date piece; the general form adds the time piece when there is one
 * to show. The entity replacement walks a fixed table and asks the platform for each character, so
 * its result depends on the ANSI code page in force. Nothing is kept between calls.
 */
#include "attributes/attributetexts.h"

#include <cmath>
#include <cstdio>

#include "manager/textfunctions.h"
#include "platform/com/variant.h"
#include "platform/text/utf.h"

namespace tessaly::AttributeTexts {

namespace {

std::string DatePart(const valdo::com::DateParts& p) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", p.year, p.month, p.day);
  return text;
}

std::string TimePart(const valdo::com::DateParts& p) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return text;
}

struct Entity {
  const char* name;
  unsigned char byte;
};

// The HTML 4 names of the Windows-1252 characters 0x80 to 0x9F, in ascending byte order.
constexpr Entity kEntities[] = {
    {"&euro;", 0x80},   {"&sbquo;", 0x82},  {"&fnof;", 0x83},   {"&bdquo;", 0x84},  {"&hellip;", 0x85},
    {"&dagger;", 0x86}, {"&Dagger;", 0x87}, {"&circ;", 0x88},   {"&permil;", 0x89}, {"&Scaron;", 0x8A},
    {"&lsaquo;", 0x8B}, {"&OElig;", 0x8C},  {"&lsquo;", 0x91},  {"&rsquo;", 0x92},  {"&ldquo;", 0x93},
    {"&rdquo;", 0x94},  {"&bull;", 0x95},   {"&mdash;", 0x97},  {"&tilde;", 0x98},  {"&trade;", 0x99},
    {"&scaron;", 0x9A}, {"&rsaquo;", 0x9B}, {"&oelig;", 0x9C},  {"&Yuml;", 0x9F},
};

// The code page is looked up at each call, so the same byte can give another character, or none,
// under another setting.
std::string AnsiCharacter(unsigned char byte) {
  return valdo::text::CodePageToUtf8(std::string(1, static_cast<char>(byte)), valdo::text::AnsiCodePage());
}

using GlobalFunctions::ReplaceAll;

}  // namespace

std::string GeneralDate(double oleDate) {
  valdo::com::DateParts parts = valdo::com::OleDateToParts(oleDate);
  double whole = std::trunc(oleDate);
  bool hasTime = parts.hour != 0 || parts.minute != 0 || parts.second != 0;
  // Day 0 is tested before hasTime, so 0.5 gives "12:00:00" and 0 itself gives "00:00:00" rather
  // than an empty text.
  if (whole == 0) return TimePart(parts);
  return hasTime ? DatePart(parts) + " " + TimePart(parts) : DatePart(parts);
}

std::string ShortDate(double oleDate) { return DatePart(valdo::com::OleDateToParts(oleDate)); }

std::string BooleanText(bool value, bool display) {
  if (display) return value ? "true" : "";
  return GlobalFunctions::BoolToString(value);
}

std::string ReplaceAnsiEntities(std::string text) {
  // A code page that gives 0x82 no character of its own (a lead byte, or no single byte in
  // UTF-8) has none for the entities either.
  std::string probe = AnsiCharacter(0x82);
  if (probe.empty() || probe[0] == '\0' || probe == "?" || probe == "\xEF\xBF\xBD") return text;
  for (const Entity& e : kEntities) {
    std::string character = AnsiCharacter(e.byte);
    // The name includes its ampersand, so "&amp;euro;" does not contain "&euro;" and stays as it
    // is.
    if (!character.empty()) ReplaceAll(text, e.name, character);
  }
  return text;
}

}  // namespace tessaly::AttributeTexts
