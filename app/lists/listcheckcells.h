// The check cells of the lists and the selection column of requirement lists.
//
// CListRecordItemCheck is the check cell that boolean attribute cells build on: it toggles only
// while active and draws icon 3/4 (active, checked/unchecked) or 1/2 (inactive). The selection
// cell CListRecordItemCheckBox is always active and keeps the checked count of the column
// CListColumnCheckBox ("_ColumnCheckBox"), whose header icon shows 3 all, 5 some, 4 none.
// Icon numbers index the fixed images of the list window's image list. UI thread only.
#pragma once

#include "ui/report/reportcolumn.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane {

class CListColumnCheckBox;

inline constexpr const char* kCheckBoxColumnName = "_ColumnCheckBox";
inline constexpr int kIconCheckedInactive = 1;
inline constexpr int kIconUncheckedInactive = 2;
inline constexpr int kIconChecked = 3;
inline constexpr int kIconUnchecked = 4;
inline constexpr int kIconSomeChecked = 5;
// Popup 24 of menu 132 and its commands.
inline constexpr int kMenuCheckBoxHeader = 24;
inline constexpr uint32_t kCommandCheckAll = 32961;
inline constexpr uint32_t kCommandInvert = 32962;
inline constexpr uint32_t kCommandCheckEditable = 32963;
inline constexpr uint32_t kCommandClearAll = 32964;

class CListRecordItemCheck : public valdo::ui::ReportRecordItemCheck {
 public:
  CListRecordItemCheck();
  void getItemMetrics(const valdo::ui::ReportItemArgs& args, valdo::ui::ReportItemMetrics& metrics) const override;
  bool onClick(const valdo::ui::ReportItemArgs& args) override;
  // Re-reads the value from the row's data object; boolean attribute cells do.
  virtual void RefreshValue() {}
  bool IsActive(const valdo::ui::ReportItemArgs& args) const;

 protected:
  bool m_bAlwaysActive = false;
};

class CListRecordItemCheckBox : public CListRecordItemCheck {
 public:
  CListRecordItemCheckBox() { m_bAlwaysActive = true; }
  bool onClick(const valdo::ui::ReportItemArgs& args) override;
  // Sets the state and keeps the column's count; nothing when the state does not change.
  void SetCheckedNotify(valdo::ui::ReportControl& control, bool checked);

 private:
  CListColumnCheckBox* m_pColumn = nullptr;
};

class CListColumnCheckBox : public valdo::ui::ReportColumn {
 public:
  CListColumnCheckBox();

  void CheckAll();
  void ClearAll();
  void InvertAll();
  void CheckEditable();
  // ClearAll when a row is checked, else CheckAll.
  void OnHeaderClick();
  void AdjustCheckedCount(bool checked);
  // The count taken again from the cells, after rows were made anew.
  void Recount();
  void UpdateHeaderIcon();
  int GetCheckedCount() const { return m_nCheckedCount; }
  int GetRowCount() const;
  // The column of a control, none when it has no selection column.
  static CListColumnCheckBox* Find(const valdo::ui::ReportControl& control);
  // The selection cell of the record at index i of the control; none when it has none.
  CListRecordItemCheckBox* CellOf(int recordIndex) const;

 private:
  int m_nCheckedCount = 0;
};

}  // namespace dorvane
