// The conditions of the six list filters (members, comments, files, UML items, test items,
// update-log entries) as plain values over the objects a list row holds, with one table per
// filter: its fields in the order they are tested, each field's control numbers, label,
// history key and what it reads.
//
// A text field holds when the row's value contains its text, case-sensitively (an empty text
// only for an empty value). The departures: the comment's "Public" compares the status flag,
// its "Date" the update time before or after the dialog's value; the test item's "Category"
// names the test class and holds for every row with an empty text; the update log's "Update
// Attr." holds when a changed attribute's name contains the text (never for an empty one);
// the run and update dates compare strictly. A condition whose object the row does not hold
// fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "search/searchrules.h"
#include "tessaly/attached.h"
#include "tessaly/item.h"
#include "tessaly/requirement.h"
#include "tessaly/requirementlog.h"

namespace dorvane {

class CSearchRecord;
class CUserAttributes;

// The objects of one row, taken through the row's getters that the filter names.
struct FilterRowObjects {
  enum Getter : unsigned {
    kRequirement = 1, kMember = 2, kComment = 4, kFile = 8, kReference = 16, kItem = 32, kTestItem = 64, kLog = 128,
  };
  valdo::com::ComPtr<tessaly::_Requirement> requirement;
  valdo::com::ComPtr<tessaly::_MemberItem> member;
  valdo::com::ComPtr<tessaly::_CommentItem> comment;
  valdo::com::ComPtr<tessaly::_FileItem> file;
  valdo::com::ComPtr<tessaly::_Reference> reference;
  valdo::com::ComPtr<tessaly::_Item> item;
  valdo::com::ComPtr<tessaly::_TestItem> testItem;
  valdo::com::ComPtr<tessaly::_RequirementLog> log;

  static FilterRowObjects Of(const CSearchRecord* row, unsigned getters);
};

enum class FilterKind {
  Text,
  CommentDate,   // the comment's update time, before or after the dialog's value
  PublicFlag,    // "True": status flag 1, anything else 0
  TestCategory,  // the test class's name; an empty text holds for every row
  RunAfter,
  RunBefore,
  LogAttribute,  // the names of the attributes an update-log entry changed
  LogAfter,
  LogBefore,
};

// The value a text field reads; present is FALSE when the row lacks the object.
using FilterTextReader = std::string (*)(const FilterRowObjects& row, bool& present);

struct FilterField {
  int checkBox;
  int valueControl;
  const char* label;
  const char* historyKey;  // stored key in the filter's profile section; null: no history
  FilterKind kind;
  FilterTextReader read;   // Text, TestCategory
};

struct FilterTable {
  int dialogId;
  const char* caption;
  const char* section;       // profile section of the history
  unsigned getters;          // FilterRowObjects::Getter bits
  std::vector<FilterField> fields;
  std::vector<int> labels;   // the "and" labels between the rows
  bool mnemonics;            // "Run (New &Tab)", "&Cancel", "E&xclude"
};

const FilterTable& AssignedMemberFilterTable();
const FilterTable& CommentFilterTable();
const FilterTable& FileFilterTable();
const FilterTable& ItemFilterTable();
const FilterTable& TestItemFilterTable();
const FilterTable& UpdateLogFilterTable();

// The text of a test class: 1 Unit ... 5 Scenario; empty for any other value.
std::string TestCategoryName(int32_t testClass);
// The name of a changed attribute: a user-defined one's name (its number when the project has
// no such definition), else the caption of that string number (empty without one).
std::string ChangedAttributeName(int32_t number, const CUserAttributes* attributes);

struct FilterCondition {
  bool on = false;
  std::string text;
};

struct FilterConditionSet {
  explicit FilterConditionSet(const FilterTable& s);

  const FilterTable* table;
  std::vector<FilterCondition> fields;  // one per field of the table
  bool useAnd = true;
  bool exclude = false;
  // The comment's date value (the moment the set was made) and its direction.
  search::SearchDate commentDate;
  bool commentBefore = true;
  // The run dates of test items and the update times of update-log entries.
  search::SearchDate after;
  search::SearchDate before;

  FilterCondition& Field(int checkBox);
  bool HasCondition() const;
  bool TestConditions(const FilterRowObjects& row, const CUserAttributes* attributes) const;
  bool Matches(const FilterRowObjects& row, const CUserAttributes* attributes) const {
    return TestConditions(row, attributes) != exclude;
  }
};

}  // namespace dorvane
