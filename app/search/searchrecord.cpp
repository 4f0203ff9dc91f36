/*
 * Reads a list row for the search dialogs.
 */
#include "search/searchrecord.h"

#include "ui/report/reportcolumn.h"
#include "ui/report/reportrecord.h"

namespace dorvane {

const CSearchRecord* SearchRecordOf(const valdo::ui::ReportRecord* record) {
  // This casts sideways between unrelated base classes, which works on the row's dynamic type; a
  // null record gives null.
  return dynamic_cast<const CSearchRecord*>(record);
}

bool IsRecordChecked(const valdo::ui::ReportRecord* record, const valdo::ui::ReportColumn* checkColumn) {
  if (!record || !checkColumn) return false;
  const valdo::ui::ReportRecordItem* item = record->item(checkColumn->itemIndex());
  return item && item->isChecked();
}

}  // namespace dorvane
