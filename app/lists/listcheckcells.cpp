/*
 * Draws and toggles the check cells of the lists and keeps the selection column's header in step
 * with them. A click reaches the selection cell, which flips itself through the base cell and then
 * reports its new state to the column; the bulk commands write the cells directly and then set the
 * column's count or take it again. That count decides both the header icon and what a header click
 * does, so code that changes a selection cell must also update the count.
 */
#include "lists/listcheckcells.h"

#include "lists/listservices.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecord.h"

namespace dorvane {

namespace {
constexpr int kCheckBoxColumnWidth = 17;
}  // namespace

CListRecordItemCheck::CListRecordItemCheck() { setIconIndex(kIconChecked); }

bool CListRecordItemCheck::IsActive(const valdo::ui::ReportItemArgs& args) const {
  // Selection cells leave here, so a row that cannot be edited can still be selected.
  if (m_bAlwaysActive) return true;
  // A record or column missing from args does not make the cell inactive; only one that is present
  // and not editable does.
  if (!isEditable() || (args.record && !args.record->isEditable())) return false;
  return !args.column || args.column->isEditable();
}

void CListRecordItemCheck::getItemMetrics(const valdo::ui::ReportItemArgs& args,
                                          valdo::ui::ReportItemMetrics& metrics) const {
  const bool checked = isChecked();
  const int icon = IsActive(args) ? (checked ? kIconChecked : kIconUnchecked)
                                  : (checked ? kIconCheckedInactive : kIconUncheckedInactive);
  // The cell's own icon is brought up to date while it is measured, hence the cast in a const
  // method. A checked cell in a read-only row gets icon 1, and icon 3 once the row is editable.
  const_cast<CListRecordItemCheck*>(this)->setIconIndex(icon);
  metrics.iconIndex = icon;
}

bool CListRecordItemCheck::onClick(const valdo::ui::ReportItemArgs& args) {
  if (!IsActive(args)) return false;
  toggle(args);
  return true;
}

bool CListRecordItemCheckBox::onClick(const valdo::ui::ReportItemArgs& args) {
  if (auto* column = dynamic_cast<CListColumnCheckBox*>(args.column)) m_pColumn = column;
  CListRecordItemCheck::onClick(args);
  // Read after the toggle, so the column is told the new state: +1 for a box just checked, -1 for
  // one just cleared.
  if (m_pColumn) m_pColumn->AdjustCheckedCount(isChecked());
  return true;
}

void CListRecordItemCheckBox::SetCheckedNotify(valdo::ui::ReportControl& control, bool checked) {
  // Without this test a second call with the same state would count the row twice, since
  // AdjustCheckedCount does not look at the cell.
  if (checked == isChecked()) return;
  if (!m_pColumn) m_pColumn = CListColumnCheckBox::Find(control);
  setChecked(checked);
  if (m_pColumn) m_pColumn->AdjustCheckedCount(checked);
}

CListColumnCheckBox::CListColumnCheckBox() : ReportColumn(0, QString(), kCheckBoxColumnWidth, false) {
  setInternalName(QString::fromLatin1(kCheckBoxColumnName));
  setHeaderIcon(kIconUnchecked);
  setSortable(false);
  setVisible(true);
  setWidth(SmallIconWidth() + 1);
}

CListColumnCheckBox* CListColumnCheckBox::Find(const valdo::ui::ReportControl& control) {
  return dynamic_cast<CListColumnCheckBox*>(control.findColumn(QString::fromLatin1(kCheckBoxColumnName)));
}

int CListColumnCheckBox::GetRowCount() const { return control() ? control()->recordCount() : 0; }

CListRecordItemCheckBox* CListColumnCheckBox::CellOf(int recordIndex) const {
  valdo::ui::ReportRecord* record = control() ? control()->record(recordIndex) : nullptr;
  return record ? dynamic_cast<CListRecordItemCheckBox*>(record->item(itemIndex())) : nullptr;
}

void CListColumnCheckBox::CheckAll() {
  const int rows = GetRowCount();
  for (int i = 0; i < rows; ++i)
    if (CListRecordItemCheckBox* cell = CellOf(i)) cell->setChecked(true);
  m_nCheckedCount = rows;
  // With no rows the count is 0, and the header must not show the all-checked icon.
  if (rows > 0) setHeaderIcon(kIconChecked);
  if (control()) control()->redraw();
}

void CListColumnCheckBox::ClearAll() {
  for (int i = 0, rows = GetRowCount(); i < rows; ++i)
    if (CListRecordItemCheckBox* cell = CellOf(i)) cell->setChecked(false);
  m_nCheckedCount = 0;
  setHeaderIcon(kIconUnchecked);
  if (control()) control()->redraw();
}

void CListColumnCheckBox::InvertAll() {
  for (int i = 0, rows = GetRowCount(); i < rows; ++i)
    if (CListRecordItemCheckBox* cell = CellOf(i)) cell->setChecked(!cell->isChecked());
  Recount();
  if (control()) control()->redraw();
}

void CListColumnCheckBox::CheckEditable() {
  // Replaces the selection instead of adding to it: a checked row that is not editable loses its
  // check. Without a control GetRowCount gives 0, so the body can use control() untested.
  for (int i = 0, rows = GetRowCount(); i < rows; ++i)
    if (CListRecordItemCheckBox* cell = CellOf(i)) cell->setChecked(control()->record(i)->isEditable());
  Recount();
  if (control()) control()->redraw();
}

void CListColumnCheckBox::Recount() {
  int count = 0;
  for (int i = 0, rows = GetRowCount(); i < rows; ++i) {
    // A row whose cells are still to be made gets an unchecked box.
    if (control()->record(i)->itemsDeferred()) continue;
    if (CListRecordItemCheckBox* cell = CellOf(i); cell && cell->isChecked()) ++count;
  }
  m_nCheckedCount = count;
  UpdateHeaderIcon();
}

void CListColumnCheckBox::OnHeaderClick() {
  // A partial selection is cleared first: with 2 of 5 rows checked, one header click gives 0 and
  // the next gives 5.
  if (m_nCheckedCount > 0)
    ClearAll();
  else
    CheckAll();
}

void CListColumnCheckBox::AdjustCheckedCount(bool checked) {
  m_nCheckedCount += checked ? 1 : -1;
  UpdateHeaderIcon();
}

void CListColumnCheckBox::UpdateHeaderIcon() {
  const int rows = GetRowCount();
  // A count left from rows since removed would match no case below correctly, so an empty list
  // resets it first.
  if (rows == 0) {
    m_nCheckedCount = 0;
    setHeaderIcon(kIconUnchecked);
  } else if (m_nCheckedCount == 0) {
    setHeaderIcon(kIconUnchecked);
  } else if (m_nCheckedCount == rows) {
    setHeaderIcon(kIconChecked);
  } else {
    setHeaderIcon(kIconSomeChecked);
  }
}

}  // namespace dorvane
