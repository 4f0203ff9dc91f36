/*
 * Converts the look, font and colour settings between their stored texts and the values the pages
 * show. Numbers are read through LeadingNumber, so sizes and colours treat bad text alike. The two
 * ModifiedBackground methods form a pair: white is written as "0", and "0" is shown as white.
 */
#include "options/lookoptionrules.h"

#include <charconv>

#include "controls/nametables.h"

namespace dorvane {

namespace {
constexpr const char* kDefaultLook = "Windows 2000";
constexpr uint32_t kWhiteColor = 0xFFFFFF;

// The leading decimal number of the text, as the settings were read before; 0 without one.
int64_t LeadingNumber(const std::string& text) {
  int64_t value = 0;
  const char* begin = text.data();
  while (begin != text.data() + text.size() && *begin == ' ') ++begin;
  // from_chars does not skip blanks itself, hence the loop above. " 12pt" gives 12; a number too
  // large for 64 bits gives 0.
  auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}
}  // namespace

std::string LookOptionRules::ShownLook(const std::string& stored) {
  // A negative position means that the name is not in the look table.
  return !stored.empty() && LookStylePosition(stored) >= 0 ? stored : std::string(kDefaultLook);
}

int LookOptionRules::FontSize(const std::string& text) { return static_cast<int>(LeadingNumber(text)); }

std::string LookOptionRules::FontLabel(const std::string& face, int size) { return face + "," + std::to_string(size); }

int LookOptionRules::KeptPoints(double points) { return static_cast<int>(points); }

uint32_t LookOptionRules::ColorValue(const std::string& text) {
  // Read as 64 bits first, so values above the signed 32-bit range survive.
  return static_cast<uint32_t>(LeadingNumber(text));
}

std::string LookOptionRules::ColorText(uint32_t color) { return std::to_string(color); }

std::string LookOptionRules::ColorOrEmpty(uint32_t color, uint32_t systemColor) {
  return color == systemColor ? std::string() : ColorText(color);
}

uint32_t LookOptionRules::ShownModifiedBackground(const std::string& text) {
  uint32_t color = ColorValue(text);
  return color == 0 ? kWhiteColor : color;
}

std::string LookOptionRules::StoredModifiedBackground(uint32_t color) {
  return color == kWhiteColor ? std::string("0") : ColorText(color);
}

}  // namespace dorvane
