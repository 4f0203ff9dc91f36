// CRequestReviewitem: the "Review Requirements" page: the source requirements whose relation to
// the requirement in the editor is marked changed ("Dirty"), with their IDs (the package ID in
// front when AddPackageID is set), summaries and the date of the change ("1002", list name
// "ReviewItems"). "Refer to Source Requirement" ("1048", or a double click) shows the source
// read-only in a requirement window of its own; "Reviewed" ("1041") clears the mark at once
// and removes the row, and when the last row goes and AutoRemoveReviewFlag is set the
// requirement's own review flag is cleared and stored too. Only a mouse click on a row enables
// the buttons. A write the library refuses keeps the row and shows its reason.
// GUI thread only.
#pragma once

#include <vector>

#include "editor/requestsheet.h"

class QPushButton;
class QTreeWidget;

namespace dorvane {

class CRequestReviewitem : public CRequestSheet {
  Q_OBJECT

 public:
  CRequestReviewitem(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestReviewitem() override;

  int GetImageIndex() const override { return 5; }
  void InitData() override;
  void InitDataAtSelect() override;
  void SetInitialFocus() override;
  void SetEntriesReadOnly(bool readOnly) override;

  // mode 0: no row selected, 1: a row selected, 2: as before.
  void EnableReviewed(int mode);
  void OnListClick();
  void OnButtonReferSource();
  void OnButtonReviewed();
  void OnListColumnClick(int column);

  QTreeWidget* List() const { return list_; }
  QPushButton* ReviewedButton() const { return reviewed_; }
  QPushButton* ReferButton() const { return refer_; }
  // The source requirements' handles in row order.
  const std::vector<int32_t>& Sources() const { return sources_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddRow(tessaly::_Requirement& source);
  int SelectedRow() const;

  QPushButton* refer_ = nullptr;
  QPushButton* reviewed_ = nullptr;
  QTreeWidget* list_ = nullptr;
  std::vector<int32_t> sources_;
  bool packageIdFlag_ = false;
  bool rowSelected_ = false;
  bool readOnly_ = false;
  bool loaded_ = false;
};

}  // namespace dorvane
