// A property that shows a text and opens no editor.
#pragma once

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class StaticItem : public OptionTreeItem {
 public:
  using OptionTreeItem::OptionTreeItem;

  Kind GetKind() const override { return Kind::Static; }
  QString ValueText() const override { return text_; }
  void SetValueText(const QString& text) override;

 protected:
  bool HasEditor() const override { return false; }
  QWidget* CreateEditor(QWidget*) const override { return nullptr; }
  void LoadEditor(QWidget*) const override {}
  bool StoreEditor(QWidget*) override { return false; }

 private:
  QString text_;
};

}  // namespace valdo::ui
