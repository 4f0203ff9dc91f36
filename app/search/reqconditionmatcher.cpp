/*
 * Boils a condition set down to a list of tests once, then runs requirements through that list.
 * The constructor walks the set in testing order and copies what each switched-on condition needs,
 * with the needles already folded. TestConditions feeds the tests one by one into a ConditionChain
 * and leaves the loop once the chain is decided; Holds answers a single test. Exclude is stored
 * here but applied by Matches, after the chain has given its result.
 */
#include "search/reqconditionmatcher.h"

#include <charconv>

#include "tessaly/requirement.h"

namespace dorvane {

namespace {

constexpr int kAttrDetail = 185;

using Getter = std::string (tessaly::_Requirement::*)();

// The getter of each text field read as a string; nullptr for the two read otherwise.
constexpr Getter kGetters[kReqTextFieldCount] = {
    &tessaly::_Requirement::GetRequirementID,
    &tessaly::_Requirement::get_Name,
    nullptr,  // Detail, an attribute
    &tessaly::_Requirement::get_RequirementCategoryName,
    &tessaly::_Requirement::get_RequirementType,
    &tessaly::_Requirement::get_Status,
    &tessaly::_Requirement::get_LastModifiedUser,
    &tessaly::_Requirement::get_CreateUser,
    &tessaly::_Requirement::get_KeyWords,
    &tessaly::_Requirement::get_Version,
    &tessaly::_Requirement::get_Phase,
    &tessaly::_Requirement::get_Priority,
    &tessaly::_Requirement::get_Difficulty,
    &tessaly::_Requirement::get_RiskLevel,
    &tessaly::_Requirement::get_Stability,
    nullptr,  // Effort, a number
};

// A kind outside the three dates, such as kDateNone, reads as 0.0, the value the preset test takes
// for an absent date.
double DateOfKind(tessaly::_Requirement& r, int kind) {
  switch (kind) {
    case kDateRegistered: return r.get_RegisteredDate();
    case kDateModified: return r.get_ModifiedDate();
    case kDateDue: return r.get_TimeLimit();
    default: return 0.0;
  }
}

}  // namespace

ReqConditionMatcher::ReqConditionMatcher(const ReqConditionSet& set)
    : m_dateKind(set.dateKind),
      m_useAnd(set.useAnd),
      m_ignoreCase(set.ignoreCase),
      m_exactMatch(set.exactMatch),
      m_exclude(set.exclude) {
  // Folding the needle here means a row folds only its own value. It relies on m_ignoreCase being
  // set already by the initializer list.
  auto needle = [&](const std::string& text) { return m_ignoreCase ? search::UpperCased(text) : text; };
  // The order of the set's test: with the first decisive condition nothing further is read.
  for (size_t i = 0; i < set.text.size(); ++i) {
    if (!set.text[i].on) continue;
    const auto field = static_cast<ReqTextField>(i);
    // Detail and Effort have no entry in kGetters, so they must be split off before the last
    // branch: a Text test calls its getter without a null check.
    if (field == ReqTextField::Detail)
      m_tests.push_back({.kind = Kind::Attribute, .number = kAttrDetail, .needle = needle(set.text[i].text)});
    else if (field == ReqTextField::Effort)
      m_tests.push_back({.kind = Kind::Effort, .needle = needle(set.text[i].text)});
    else
      m_tests.push_back({.kind = Kind::Text, .getter = kGetters[i], .needle = needle(set.text[i].text)});
  }
  if (set.before.on) m_tests.push_back({.kind = Kind::Before, .date = set.before.date});
  if (set.after.on) m_tests.push_back({.kind = Kind::After, .date = set.after.date});
  if (set.preset.on) m_tests.push_back({.kind = Kind::Preset, .date = set.preset.date});
  // Shares the Attribute kind with Detail; only the number differs, for example 60001 against 185.
  if (set.userAttr.on)
    m_tests.push_back({.kind = Kind::Attribute, .number = set.userAttr.number, .needle = needle(set.userAttr.text)});
  if (set.review.on) m_tests.push_back({.kind = Kind::Review, .wanted = set.review.wanted});
  if (set.lock.on) m_tests.push_back({.kind = Kind::Lock, .wanted = set.lock.wanted});
  if (set.checkBox.on) m_tests.push_back({.kind = Kind::CheckBox, .wanted = set.checkBox.wanted});
}

// Upper-cases value in place, so the caller hands over a string of its own. Under Ignore Case a
// needle entered as "abc" is stored as "ABC", and a value "Abc" becomes "ABC" before the two are
// compared.
inline bool ReqConditionMatcher::TextHolds(std::string& value, const std::string& needle) const {
  if (m_ignoreCase) search::UpperCase(value);
  return search::TextHoldsFolded(value, needle, m_exactMatch);
}

bool ReqConditionMatcher::Holds(const Test& t, tessaly::_Requirement* r, bool checkState) const {
  // Must come before the null check: the check box belongs to the row and can be tested without a
  // requirement.
  if (t.kind == Kind::CheckBox) return checkState == t.wanted;
  if (!r) return false;
  switch (t.kind) {
    case Kind::Text: {
      std::string value = (r->*t.getter)();
      return TextHolds(value, t.needle);
    }
    case Kind::Attribute: {
      std::string value = r->GetAttributeString(t.number);
      return TextHolds(value, t.needle);
    }
    case Kind::Effort: {
      // Digits have no case: the value needs no string of its own.
      char digits[16];
      // to_chars writes no terminator, so the end pointer bounds the text: an amount of 120 is
      // compared as exactly three characters.
      char* end = std::to_chars(digits, digits + sizeof digits, r->get_WorkAmount()).ptr;
      return search::TextHoldsFolded({digits, end}, t.needle, m_exactMatch);
    }
    case Kind::Before: return search::DateBefore(DateOfKind(*r, m_dateKind), t.date);
    case Kind::After: return search::DateAfter(DateOfKind(*r, m_dateKind), t.date);
    case Kind::Preset: {
      double value = DateOfKind(*r, m_dateKind);
      // A preset whose text was no date looks for requirements that have no date either, stored as
      // 0.0. A valid one asks for the same day, not the same moment.
      return t.date.valid ? search::SameDay(value, t.date.value) : value == 0.0;
    }
    case Kind::Review: return r->get_IsReconsider() == t.wanted;
    case Kind::Lock: return r->get_IsLocked() == t.wanted;
    // Answered at the top of the method; the case only completes the switch.
    case Kind::CheckBox: break;
  }
  return false;
}

bool ReqConditionMatcher::TestConditions(tessaly::_Requirement* r, bool checkState) const {
  search::ConditionChain chain(m_useAnd);
  for (const Test& t : m_tests) {
    // Without a requirement a Text test goes to Holds, which fails it before any getter is called.
    if (t.kind == Kind::Text && r) {
      // Most conditions are of this kind: kept in the loop, without a call of its own.
      std::string value = (r->*t.getter)();
      chain.Add(TextHolds(value, t.needle));
    } else {
      chain.Add(Holds(t, r, checkState));
    }
    // Under "and" a failed condition settles the answer, under "or" one that holds; the getters of
    // the remaining tests are then not called.
    if (chain.Decided()) break;
  }
  return chain.Result();
}

// There is no row here, so the check box counts as unchecked: a condition wanting "Checked" fails
// and one wanting the opposite holds.
bool MatchRequirement(const ReqConditionMatcher& matcher, const valdo::com::ComPtr<tessaly::_Requirement>& requirement) {
  return matcher.Matches(requirement.Get(), false);
}

}  // namespace dorvane
