// A check-box property, two-state or three-state (the third state shows "no common value").
// ValueText is "true" when ticked, "false" when not and empty in the third state; SetValueText
// ticks the box for "true" in any case, sets the third state for an empty text when the item is
// three-state, and clears the box otherwise.
//
// With SetChildrenFollowCheck(true) the item's children are enabled exactly while the box is
// ticked, whoever changes it.
#pragma once

#include <Qt>

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class CheckItem : public OptionTreeItem {
 public:
  using OptionTreeItem::OptionTreeItem;

  Kind GetKind() const override { return Kind::Check; }
  QString ValueText() const override;
  void SetValueText(const QString& text) override;

  bool IsChecked() const { return state_ == Qt::Checked; }
  void SetChecked(bool checked) { SetCheckState(checked ? Qt::Checked : Qt::Unchecked); }
  Qt::CheckState CheckState() const { return state_; }
  void SetCheckState(Qt::CheckState state);
  bool IsTriState() const { return triState_; }
  // Leaving three-state turns the third state into unticked.
  void SetTriState(bool triState);
  void SetChildrenFollowCheck(bool follow);

 protected:
  QVariant ValueData(int role) const override;
  void ChildAdded(OptionTreeItem* child) override;
  QWidget* CreateEditor(QWidget* parent) const override;
  void LoadEditor(QWidget* editor) const override;
  bool StoreEditor(QWidget* editor) override;
  void EditorOpenedByClick(QWidget* editor) const override;

 private:
  void ApplyToChildren();

  Qt::CheckState state_ = Qt::Unchecked;
  bool triState_ = false;
  bool childrenFollow_ = false;
};

}  // namespace valdo::ui
