// The test of requirements against a ReqConditionSet, worked out once per search: the matcher
// keeps only the conditions that are on, each with what its test needs (the property it reads,
// the needle already upper-cased under Ignore Case), so that a row pays for the conditions it
// is tested against and for nothing else. The answers are those the set describes; a matcher
// does not follow later changes of the set it was made from.
// Matching keeps nothing of a row: one matcher serves a whole search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/reqconditionset.h"

namespace dorvane {

class ReqConditionMatcher {
 public:
  ReqConditionMatcher() = default;
  explicit ReqConditionMatcher(const ReqConditionSet& conditions);

  // The test without Exclude; checkState is the row's check box (FALSE without a row).
  bool TestConditions(tessaly::_Requirement* requirement, bool checkState) const;
  bool Matches(tessaly::_Requirement* requirement, bool checkState) const {
    return TestConditions(requirement, checkState) != m_exclude;
  }

 private:
  // Attribute stands for the detail and the user-defined attributes, both read by number.
  enum class Kind : uint8_t { Text, Attribute, Effort, Before, After, Preset, Review, Lock, CheckBox };
  using Getter = std::string (tessaly::_Requirement::*)();
  struct Test {
    Kind kind;
    Getter getter = nullptr;  // for Text
    bool wanted = false;      // for Review, Lock and CheckBox
    int32_t number = 0;       // for Attribute
    search::SearchDate date;  // for the dates
    std::string needle;       // for Text, Attribute and Effort, upper-cased under Ignore Case
  };
  bool Holds(const Test& test, tessaly::_Requirement* r, bool checkState) const;
  bool TextHolds(std::string& value, const std::string& needle) const;

  std::vector<Test> m_tests;
  int m_dateKind = kDateRegistered;
  bool m_useAnd = true;
  bool m_ignoreCase = false;
  bool m_exactMatch = false;
  bool m_exclude = false;
};

// For a search over many rows: the matcher is made once, outside the loop.
bool MatchRequirement(const ReqConditionMatcher& matcher, const valdo::com::ComPtr<tessaly::_Requirement>& requirement);

}  // namespace dorvane
