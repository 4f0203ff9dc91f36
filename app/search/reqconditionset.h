// The conditions of the requirement find dialog as plain values, and the test of a
// requirement against them. The dialog's widgets only fill a ReqConditionSet and show it; the
// test reads only the properties of the requirement it is handed, never the repository, and
// reads each property only when its condition is tested (the first decisive condition ends
// the test).
//
// A condition that needs a requirement fails when none is given, so a list row without one
// can still match on its check box alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/com/unknown.h"
#include "search/searchrules.h"

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

class CUserAttributes;

// The sixteen text fields, in the order in which they are tested and written.
enum class ReqTextField {
  Id, Summary, Detail, Category, Type, Status, UpdatedBy, CreatedBy, KeyWords, Version,
  Phase, Priority, Difficulty, Risk, Stability, Effort,
};
inline constexpr int kReqTextFieldCount = 16;

struct ReqTextFieldInfo {
  int checkBox;        // control number of the field's check box
  int valueControl;    // control number of its combo box
  const char* label;   // the check box's text
  uint32_t caption;    // string number: the caption in the condition text, also the attribute number
  const char* historyKey;  // stored key of the field's history in the profile section "Search"
};
extern const std::array<ReqTextFieldInfo, kReqTextFieldCount> kReqTextFields;

struct TextCondition {
  bool on = false;
  std::string text;
};

// A condition chosen from a fixed two-entry list: the first entry ("True", "Locked",
// "Checked") wants TRUE, the second FALSE.
struct ChoiceCondition {
  bool on = false;
  int index = -1;
  bool wanted = false;
};

struct UserAttrCondition {
  bool on = false;
  int index = -1;       // entry chosen in the dialog's attribute list
  int32_t number = 0;   // 60001 to 60099
  std::string text;
};

struct DateCondition {
  bool on = false;
  search::SearchDate date;
};

// Which requirement date "before", "after" and the preset date compare.
enum ReqDateKind : int { kDateNone = 0, kDateRegistered = 1, kDateModified = 2, kDateDue = 3 };

struct ReqConditionSet {
  std::array<TextCondition, kReqTextFieldCount> text;
  UserAttrCondition userAttr;
  ChoiceCondition review;
  ChoiceCondition lock;
  ChoiceCondition checkBox;
  int dateKind = kDateRegistered;
  DateCondition before;
  DateCondition after;
  DateCondition preset;  // set only by SetCondition, never shown
  bool useAnd = true;
  bool ignoreCase = false;
  bool exactMatch = false;
  bool wholeWord = false;  // offered disabled; takes part in nothing
  bool exclude = false;

  TextCondition& Field(ReqTextField f) { return text[static_cast<size_t>(f)]; }
  const TextCondition& Field(ReqTextField f) const { return text[static_cast<size_t>(f)]; }

  // Presets one condition by attribute number (the string number of the column's caption);
  // FALSE for a number it does not know. Dates are read in the user's default locale.
  bool SetCondition(int attributeNumber, const std::string& value);
  // Whether one of the twenty-two shown conditions is on (the preset date does not count).
  bool HasCondition() const;
  // The test, without Exclude; checkState is the row's check box (FALSE without a row). It
  // works out the conditions that are on at each call: a search over many rows makes a
  // ReqConditionMatcher once instead.
  bool TestConditions(tessaly::_Requirement* requirement, bool checkState) const;
  // TestConditions with Exclude applied.
  bool Matches(tessaly::_Requirement* requirement, bool checkState) const {
    return TestConditions(requirement, checkState) != exclude;
  }
  // The conditions as one readable line; attributes names the user-defined attributes (may be
  // null: the attribute's number stands for its name).
  std::string BuildConditionText(const CUserAttributes* attributes) const;
};

// Borrows the caller's reference: a reference taken and dropped each time is two atomic writes
// to every requirement it passes. For one requirement; see TestConditions.
bool MatchRequirement(const ReqConditionSet& conditions, const valdo::com::ComPtr<tessaly::_Requirement>& requirement);

}  // namespace dorvane
