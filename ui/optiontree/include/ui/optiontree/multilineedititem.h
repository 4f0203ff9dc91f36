// A multi-line text property. Its editor is taller than a row, wraps lines and scrolls
// vertically; Enter gives a new line, so the value is committed when the editor loses the
// focus (or by OptionTree::EndEdit). The row shows the text on one line, line breaks marked.
#pragma once

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class MultiLineEditItem : public OptionTreeItem {
 public:
  using OptionTreeItem::OptionTreeItem;

  Kind GetKind() const override { return Kind::MultiLineEdit; }
  QString ValueText() const override { return text_; }
  void SetValueText(const QString& text) override;

 protected:
  QVariant ValueData(int role) const override;
  QWidget* CreateEditor(QWidget* parent) const override;
  void LoadEditor(QWidget* editor) const override;
  bool StoreEditor(QWidget* editor) override;
  bool EnterIsNewLine() const override { return true; }
  int EditorHeight(int rowHeight) const override;

 private:
  QString text_;
};

}  // namespace valdo::ui
