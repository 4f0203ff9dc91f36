/*
 * Pure checks that return 0 or the number of the message to show, and decisions that depend on
 * their arguments alone.
 */
#include "options/statussettingsrules.h"

#include "options/optiondialog.h"

namespace dorvane {

namespace {
constexpr uint32_t kMsgBadSeparator = 658;
constexpr uint32_t kMsgStatusValuesNotSet = 607;
constexpr uint32_t kMsgDuplicateStatus = 251;
}  // namespace

uint32_t StatusSettingsRules::CheckSeparator(bool numbering, bool hierarchy, const std::string& separator) {
  if (!numbering || !hierarchy || separator.empty()) return 0;
  if (separator.size() != 1) return kMsgBadSeparator;
  unsigned char c = static_cast<unsigned char>(separator[0]);
  // The gap between the ranges leaves out the digits 0x30 to 0x39, so "." (0x2E) passes and "5"
  // (0x35) does not. A blank (0x20) and bytes from 0x7F up are refused too.
  bool allowed = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x7E);
  return allowed ? 0 : kMsgBadSeparator;
}

uint32_t StatusSettingsRules::CheckStatusValues(const std::string& initial, const std::string& reviewed,
                                                const std::string& approved, const std::string& type,
                                                const SiblingQuery& ask) {
  // Empty values are tested first, so two empty roles give 607 and not 251.
  if (initial.empty() || reviewed.empty() || approved.empty() || type.empty()) return kMsgStatusValuesNotSet;
  if (initial == approved || initial == reviewed || approved == reviewed) return kMsgDuplicateStatus;
  // Without a query function the names are not looked up, and the tests above decide alone.
  if (ask) {
    if (ask(sibling::kTypeUnknown, type) != 0) return kMsgStatusValuesNotSet;
    for (const std::string* status : {&initial, &reviewed, &approved})
      if (ask(sibling::kStatusUnknown, *status) != 0) return kMsgStatusValuesNotSet;
  }
  return 0;
}

bool StatusSettingsRules::RenumberNeeded(bool numbering, int storedScheme, int checkedScheme) {
  if (!numbering) return false;
  // A stored scheme of 0 means none, so it asks for renumbering whatever is checked.
  if (storedScheme == 0) return true;
  return storedScheme != checkedScheme;
}

std::string StatusSettingsRules::ResetCounter(const std::string& counter) {
  if (counter.size() <= 1) return "1";
  // "0042" has four characters, giving three zeros and "1".
  return std::string(counter.size() - 1, '0') + "1";
}

}  // namespace dorvane
