// A single-line text property. In numbers-only mode the editor takes digits alone: typed or
// pasted text with any other character is refused. A value the program sets is shown as it
// is, even when it holds other characters; the user can then only remove them.
#pragma once

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class EditItem : public OptionTreeItem {
 public:
  using OptionTreeItem::OptionTreeItem;

  Kind GetKind() const override { return Kind::Edit; }
  QString ValueText() const override { return text_; }
  void SetValueText(const QString& text) override;

  bool IsNumbersOnly() const { return numbersOnly_; }
  void SetNumbersOnly(bool numbersOnly) { numbersOnly_ = numbersOnly; }

 protected:
  QWidget* CreateEditor(QWidget* parent) const override;
  void LoadEditor(QWidget* editor) const override;
  bool StoreEditor(QWidget* editor) override;

 private:
  QString text_;
  bool numbersOnly_ = false;
};

}  // namespace valdo::ui
