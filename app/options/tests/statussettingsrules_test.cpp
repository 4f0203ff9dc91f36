// The checks of the "Status and Initial Values" page as tables: the hierarchy separator, the
// status roles with the sibling answers, the renumbering decision and the counter reset.
#include <gtest/gtest.h>

#include <set>

#include "options/optiondialog.h"
#include "options/statussettingsrules.h"

namespace dorvane {
namespace {

using R = StatusSettingsRules;

// The result is 0 for an accepted separator and 658 for a refused one. The character is examined
// only when numbering is on and the hierarchy scheme is chosen, so the same "5" fails in one row
// and passes in the last two. Colon directly follows 9 in ASCII and tilde is the last printable
// character, so they pin the range's edges. The accented letter is two bytes in UTF-8. An empty
// separator is allowed.
TEST(StatusSettingsRules, SeparatorIsOnePrintableAsciiCharacterThatIsNoDigit) {
  const struct {
    const char* label;
    bool numbering, hierarchy;
    std::string separator;
    uint32_t expected;
  } rows[] = {
      {"dash", true, true, "-", 0},
      {"empty", true, true, "", 0},
      {"blank", true, true, " ", 658},
      {"digit", true, true, "5", 658},
      {"colon after the digits", true, true, ":", 0},
      {"tilde", true, true, "~", 0},
      {"non-ASCII", true, true, "\xc3\xa9", 658},
      {"control character", true, true, "\t", 658},
      {"digit, but another scheme", true, false, "5", 0},
      {"digit, numbering off", false, true, "5", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(R::CheckSeparator(r.numbering, r.hierarchy, r.separator), r.expected) << r.label;
}

TEST(StatusSettingsRules, StatusRolesMustBeSetDistinctAndKnownToTheListPages) {
  const std::set<std::string> types = {"Functional"}, statuses = {"Proposed", "Reviewed", "Approved"};
  std::vector<std::pair<int, std::string>> asked;
  // Stands in for the list pages: 0 means the name is listed, 1 that it is not. Each question is
  // logged so its order can be checked. The sets compare exactly, which is why "proposed" fails.
  auto ask = [&](int code, const std::string& name) -> intptr_t {
    asked.emplace_back(code, name);
    if (code == sibling::kTypeUnknown) return types.count(name) ? 0 : 1;
    if (code == sibling::kStatusUnknown) return statuses.count(name) ? 0 : 1;
    return 0;
  };
  const struct {
    const char* label;
    std::string initial, reviewed, approved, type;
    // 607 covers an empty or unknown value, 251 two roles sharing a status. The rows with 251 use
    // only listed names, so the clash alone causes the refusal.
    uint32_t expected;
  } rows[] = {
      {"all set and known", "Proposed", "Reviewed", "Approved", "Functional", 0},
      {"empty type", "Proposed", "Reviewed", "Approved", "", 607},
      {"empty reviewed", "Proposed", "", "Approved", "Functional", 607},
      {"initial equals approved", "Approved", "Reviewed", "Approved", "Functional", 251},
      {"initial equals reviewed", "Reviewed", "Reviewed", "Approved", "Functional", 251},
      {"approved equals reviewed", "Proposed", "Approved", "Approved", "Functional", 251},
      {"a type the types page lacks", "Proposed", "Reviewed", "Approved", "Gone", 607},
      {"a status the statuses page lacks", "Proposed", "Deleted", "Approved", "Functional", 607},
      {"names compare with case", "proposed", "Reviewed", "Approved", "Functional", 607},
  };
  for (const auto& r : rows)
    EXPECT_EQ(R::CheckStatusValues(r.initial, r.reviewed, r.approved, r.type, ask), r.expected) << r.label;
  // The table above has filled the log, so it is emptied before the one call whose questions are
  // compared. With all values good nothing stops the check early, and all four questions appear:
  // the type first, then initial, reviewed and approved.
  asked.clear();
  R::CheckStatusValues("Proposed", "Reviewed", "Approved", "Functional", ask);
  const std::vector<std::pair<int, std::string>> order = {
      {sibling::kTypeUnknown, "Functional"}, {sibling::kStatusUnknown, "Proposed"},
      {sibling::kStatusUnknown, "Reviewed"}, {sibling::kStatusUnknown, "Approved"}};
  EXPECT_EQ(asked, order);
}

// A stored scheme of 0 stands for none yet, so choosing scheme 1 then needs renumbering. Stored 1
// with 1 checked needs none, even if the user switched away and back, since only the stored and
// final values count. With numbering off the answer is no, although 1 and 3 differ.
TEST(StatusSettingsRules, RenumberingIsNeededOnlyWhenTheStoredSchemeIsLeft) {
  const struct {
    const char* label;
    bool numbering;
    int stored, checked;
    bool expected;
  } rows[] = {
      {"numbering off", false, 1, 3, false},
      {"nothing stored before", true, 0, 1, true},
      {"back on the stored scheme", true, 1, 1, false},
      {"another scheme", true, 1, 3, true},
  };
  for (const auto& r : rows) EXPECT_EQ(R::RenumberNeeded(r.numbering, r.stored, r.checked), r.expected) << r.label;
}

// The reset gives 1 padded with zeros to the old length: "0042" has four digits and becomes
// "0001". An empty counter still yields "1", never an empty string.
TEST(StatusSettingsRules, ACounterResetKeepsItsWidth) {
  const struct {
    std::string counter, expected;
  } rows[] = {{"0042", "0001"}, {"", "1"}, {"7", "1"}, {"050", "001"}, {"123456789", "000000001"}};
  for (const auto& r : rows) EXPECT_EQ(R::ResetCounter(r.counter), r.expected) << r.counter;
}

}  // namespace
}  // namespace dorvane
