// CRequestComment: the "Comments" page: the requirement's comments ("1002": public mark, date,
// member, text) and an entry (date "1084", member "1085", "Public" "1057", the comment box
// "1004") with New/Clear, Update/Add and Delete. A comment is stored at once with its own
// update, not with the editor's save; the host hears of it (kind 4 after a store, 2 after a
// removal). The member of a stored comment is always the login user; deleting asks nothing.
// GUI thread only.
#pragma once

#include <vector>

#include "editor/requestsheet.h"

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace tessaly {
struct _CommentItem;
struct _CommentItemList;
}  // namespace tessaly

namespace dorvane {

class CXEditBox;

class CRequestComment : public CRequestSheet {
  Q_OBJECT

 public:
  CRequestComment(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestComment() override;

  int GetImageIndex() const override { return 4; }
  void UpdateFont() override;
  bool ResetLoaded() override;
  void InitData() override;
  void InitDataAtSelect() override;
  void SetInitialFocus() override;
  bool IsEntrySaved() override { return m_bEntriesReadOnly || !m_bEntryModified; }
  void SelectItem(int32_t tlaid) override;
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;

  void OnButtonNew();
  void OnButtonUpdate();
  void OnButtonDelete();
  void OnListColumnClick(int column);

  QTreeWidget* List() const { return list_; }
  CXEditBox* Box() const { return box_; }
  QCheckBox* Public() const { return public_; }
  QString Member() const;

 private:
  void OnEntryChanged();
  void OnListItemChanged();
  void OnListClick();
  void SetListRow(int row, tessaly::_CommentItem& comment);
  void SendHint(int kind, tessaly::_CommentItem& comment);
  tessaly::_CommentItem* RowComment(int row) const;
  void ShowNow();

  QLabel* date_ = nullptr;
  QLabel* member_ = nullptr;
  QCheckBox* public_ = nullptr;
  CXEditBox* box_ = nullptr;
  QTreeWidget* list_ = nullptr;
  valdo::com::ComPtr<tessaly::_CommentItemList> comments_;
  std::vector<valdo::com::ComPtr<tessaly::_CommentItem>> rows_;
  int selectedRow_ = 0;  // row + 1; 0 in add mode
  bool loaded_ = false;
  bool showing_ = false;
};

}  // namespace dorvane
