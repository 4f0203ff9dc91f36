// A drop-down property: the user picks one of the entries and cannot type. Each entry may have
// its own text colour, used in the list and for the value shown in the row. A value the program
// sets that is no entry is shown as free text; the user can only replace it with an entry.
// ValueText is the selected entry's text or that free text.
#pragma once

#include <vector>

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class ChoiceItem : public OptionTreeItem {
 public:
  using OptionTreeItem::OptionTreeItem;

  Kind GetKind() const override { return Kind::Choice; }
  QString ValueText() const override { return text_; }
  void SetValueText(const QString& text) override;

  // An invalid colour: the normal text colour.
  void AddEntry(const QString& text, const QColor& color = {});
  void RemoveEntry(int index);
  void ClearEntries();
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  const QString& EntryText(int index) const { return entries_.at(std::size_t(index)).text; }
  const QColor& EntryColor(int index) const { return entries_.at(std::size_t(index)).color; }
  // The entry the value is, -1 when it is free text.
  int SelectedIndex() const;
  bool IsFreeText() const { return SelectedIndex() < 0; }

 protected:
  QVariant ValueData(int role) const override;
  QWidget* CreateEditor(QWidget* parent) const override;
  void LoadEditor(QWidget* editor) const override;
  bool StoreEditor(QWidget* editor) override;

 private:
  struct Entry {
    QString text;
    QColor color;
  };
  std::vector<Entry> entries_;
  QString text_;
};

}  // namespace valdo::ui
