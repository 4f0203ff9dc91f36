// The six list filters on one dialog class, each built from its filter table: a column of
// check boxes with their value controls, "Exclude", the connective and the buttons "&Run",
// "Run (New Tab)" (never enabled: the filters always filter in place) and "Cancel".
//
// CSearchAssignedMemberDialog, CSearchCommentDialog, CSearchFileDialog, CSearchItemDialog,
// CSearchTestItemDialog and CSearchUpdatelogDialog are the filters of their list kinds.
// Controls by number as the tables give them; user-interface thread only.
#pragma once

#include <vector>

#include "search/listfilterconditions.h"
#include "search/searchdialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace dorvane {

class DorvaneSession;

class CSearchListFilterDialog : public CSearchDialog {
  Q_OBJECT

 public:
  CSearchListFilterDialog(const FilterTable& table, DorvaneSession& session, QWidget* parent = nullptr);
  ~CSearchListFilterDialog() override;

  const FilterConditionSet& Conditions() const { return m_set; }
  bool MatchRecord(const valdo::ui::ReportRecord* record, const valdo::ui::ReportColumn* checkColumn) override;
  // The condition test over a row's objects, Exclude applied.
  bool MatchObjects(const FilterRowObjects& row) const;

 protected:
  void InitControls() override;
  void WriteControls() override;
  void ReadControls() override;
  void OnEnd(bool ok) override;

 private:
  struct Row {
    QCheckBox* check = nullptr;
    QComboBox* value = nullptr;      // text, category, attribute, public
    QDateTimeEdit* date = nullptr;   // comment date, run dates
    QDateEdit* day = nullptr;        // update-log dates
    QTimeEdit* time = nullptr;
  };
  void Build();
  void OnConditionClicked();
  void UpdateEnables();
  Row* RowOf(FilterKind kind);

  const FilterTable& m_table;
  DorvaneSession& m_session;
  FilterConditionSet m_set;
  std::vector<Row> m_rows;
  QRadioButton* m_pDateBefore = nullptr;  // the comment date's direction
  QRadioButton* m_pDateAfter = nullptr;
  QCheckBox* m_pExclude = nullptr;
  QPushButton* m_pRun = nullptr;
};

// The filter of one list kind, by its table.
template <const FilterTable& (*TableOf)()>
class CSearchFilterDialogOf : public CSearchListFilterDialog {
 public:
  explicit CSearchFilterDialogOf(DorvaneSession& session, QWidget* parent = nullptr)
      : CSearchListFilterDialog(TableOf(), session, parent) {}
};

using CSearchAssignedMemberDialog = CSearchFilterDialogOf<AssignedMemberFilterTable>;
using CSearchCommentDialog = CSearchFilterDialogOf<CommentFilterTable>;
using CSearchFileDialog = CSearchFilterDialogOf<FileFilterTable>;
using CSearchItemDialog = CSearchFilterDialogOf<ItemFilterTable>;
using CSearchTestItemDialog = CSearchFilterDialogOf<TestItemFilterTable>;
using CSearchUpdatelogDialog = CSearchFilterDialogOf<UpdateLogFilterTable>;

}  // namespace dorvane
