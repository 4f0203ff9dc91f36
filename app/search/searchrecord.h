// What a list row holds, as the search dialogs ask for it. A list's row (a record of the
// report control) implements the getters of the objects it holds; each answers its object
// with a reference of the caller's own, or none when the row holds none. The dialogs find the
// getters on a row with dynamic_cast, so a row that is no CSearchRecord holds nothing.
#pragma once

#include "platform/com/unknown.h"
#include "tessaly/attached.h"
#include "tessaly/item.h"
#include "tessaly/requirement.h"
#include "tessaly/requirementlog.h"

namespace valdo::ui {
class ReportRecord;
class ReportColumn;
}  // namespace valdo::ui

namespace dorvane {

class CSearchRecord {
 public:
  virtual ~CSearchRecord() = default;

  virtual valdo::com::ComPtr<tessaly::_Requirement> GetRequirement() const { return {}; }
  virtual valdo::com::ComPtr<tessaly::_MemberItem> GetMemberItem() const { return {}; }
  virtual valdo::com::ComPtr<tessaly::_CommentItem> GetCommentItem() const { return {}; }
  virtual valdo::com::ComPtr<tessaly::_FileItem> GetFileItem() const { return {}; }
  virtual valdo::com::ComPtr<tessaly::_Reference> GetReference() const { return {}; }
  virtual valdo::com::ComPtr<tessaly::_Item> GetItem() const { return {}; }
  virtual valdo::com::ComPtr<tessaly::_TestItem> GetTestItem() const { return {}; }
  virtual valdo::com::ComPtr<tessaly::_RequirementLog> GetRequirementLog() const { return {}; }
};

// The row's getters, or null for a row that offers none.
const CSearchRecord* SearchRecordOf(const valdo::ui::ReportRecord* record);
// Whether the row's item in the check column is ticked; FALSE without a column or item.
bool IsRecordChecked(const valdo::ui::ReportRecord* record, const valdo::ui::ReportColumn* checkColumn);

}  // namespace dorvane
