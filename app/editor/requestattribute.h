// CRequestAttribute: the "Attributes" page. A property tree ("99") of the project's
// user-defined attributes (the normal view's third tab) or of every attribute that belongs in
// the tab (view mode 2's second tab), edited in place; "No User-defined Attributes." ("1407")
// when there is none. Changed items take the changed-field colour, computed attributes follow
// every change, and unlocking or clearing Review Required asks first. The rules are
// AttributePageModel's; the page shows and forwards.
//
// Unlocking a requirement loaded with the approve or finish status saves it at once; the save
// runs after the tree's change notice has returned, since it rebuilds the items. GUI thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "editor/attributepagemodel.h"
#include "editor/requestsheet.h"

class QLabel;
class QPoint;

namespace valdo::ui {
class OptionTree;
class OptionTreeItem;
}  // namespace valdo::ui

namespace dorvane {

class CRequestAttribute : public CRequestSheet {
  Q_OBJECT

 public:
  CRequestAttribute(bool userAttributesOnly, int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestAttribute() override;

  int GetImageIndex() const override { return model_.UserAttributesOnly() ? 6 : 1; }
  int GetDialogID() const override { return 279; }
  void SetReadOnly(bool readOnly) override;
  void SetLockReadOnly(bool readOnly) override;
  void SetReviewRequired(bool required) override;
  void InitData() override;
  void SetInitialFocus() override;
  bool OnApply(bool silent) override;
  void EndEdit() override;
  void InitDialog() override;
  void CollectPriorityVariables(CalcValues& variables) override;

  // Builds the items anew.
  void InitList();
  void UpdateCalculatedValues();

  valdo::ui::OptionTree* Tree() const { return tree_; }
  QLabel* EmptyText() const { return empty_; }
  const AttributePageModel& Model() const { return model_; }
  // The item of an attribute; null when the tree has none.
  valdo::ui::OptionTreeItem* Item(int32_t id) const;

 private:
  class Items;

  void AddItem(valdo::ui::OptionTreeItem* top, const AttributePageRow& row);
  void ShowText(const AttributePageRow& row, const std::string& text);
  void OnTreeItemChanged(valdo::ui::OptionTreeItem* item);
  void OnLockChanged(valdo::ui::OptionTreeItem& item);
  void CompareWithStored(int32_t id);
  void MarkChanged(valdo::ui::OptionTreeItem& item, bool changed);
  void OnTreeContextMenu(valdo::ui::OptionTreeItem* item, const QPoint& globalPos);
  void CopyTextToClipboard(const QString& text);
  const AttributePageRow* Row(int32_t id) const;
  std::unique_ptr<CAttributeList> CurrentListOrder() const;

  AttributePageModel model_;
  std::unique_ptr<Items> items_;
  std::vector<AttributePageRow> rows_;
  valdo::ui::OptionTree* tree_ = nullptr;
  QLabel* empty_ = nullptr;
  uint32_t changedColor_ = 0;
  bool lockReadOnly_ = false;
};

}  // namespace dorvane
