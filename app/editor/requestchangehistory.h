// CRequestChangeHistory: the "Update Log" page: the requirement's history entries in
// ascending revisions ("1002"), and for the selected one its revision, date and user, the
// creation notice ("1017", revision 1) or the differences ("1182": attribute, before, after).
// View ("1250") opens that revision in a read-only requirement window, Rollback ("1251") sets
// the editor's requirement back to it without storing; Diff ("1252") is never enabled.
// The page only reads the history. GUI thread only.
#pragma once

#include <cstdint>

#include "editor/requestsheet.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace valdo::ui {
class ReportControl;
}

namespace dorvane {

class CRequestChangeHistory : public CRequestSheet {
  Q_OBJECT

 public:
  CRequestChangeHistory(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestChangeHistory() override;

  int GetImageIndex() const override { return 7; }
  void SetLockReadOnly(bool readOnly) override;
  void InitData() override { loaded_ = false; }
  void InitDataAtSelect() override;
  void SetInitialFocus() override;
  void SetEntriesReadOnly(bool readOnly) override;

  // state 1 or 0: an entry is or is not selected; 2 keeps it.
  void EnableRollback(int state);
  void OnButtonView();
  void OnButtonRollback();

  QTreeWidget* List() const { return list_; }
  valdo::ui::ReportControl* Report() const { return report_; }
  QPlainTextEdit* Notice() const { return notice_; }
  QPushButton* ViewButton() const { return view_; }
  QPushButton* RollbackButton() const { return rollback_; }
  QPushButton* DiffButton() const { return diff_; }
  QString RevisionText() const;

 private:
  void OnListItemChanged();
  void ClearEntry();

  QLabel* revision_ = nullptr;
  QLabel* updated_ = nullptr;
  QLabel* updatedBy_ = nullptr;
  QPlainTextEdit* notice_ = nullptr;
  valdo::ui::ReportControl* report_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* rollback_ = nullptr;
  QPushButton* diff_ = nullptr;
  bool loaded_ = false;
  bool entrySelected_ = false;
  bool entriesReadOnly_ = false;
  bool lockReadOnly_ = false;
};

}  // namespace dorvane
