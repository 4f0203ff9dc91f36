/*
 * Holds a text and a list of coloured entries that the user can pick from in a drop-down. The text
 * is the value and the selected index is looked up from it each time, so the text may match no
 * entry and stays when entries are added or removed. LoadEditor copies the entries into the combo
 * box, and StoreEditor turns the chosen index back into a text.
 */
#include "ui/optiontree/choiceitem.h"

#include <QComboBox>
#include <QStyledItemDelegate>

namespace valdo::ui {

namespace {

// The closed drop-down shows the chosen entry in the entry's colour too.
void ShowEntryColor(QComboBox* combo, int index) {
  // Starting from the parent's palette drops the previous entry's colour when the new entry has
  // none.
  QPalette palette = combo->parentWidget() ? combo->parentWidget()->palette() : QPalette();
  const QVariant color = index >= 0 ? combo->itemData(index, Qt::ForegroundRole) : QVariant();
  if (color.isValid()) {
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
      palette.setColor(role, color.value<QColor>());
  }
  combo->setPalette(palette);
}

}  // namespace

void ChoiceItem::SetValueText(const QString& text) {
  text_ = text;
  Repaint();
}

void ChoiceItem::AddEntry(const QString& text, const QColor& color) {
  entries_.push_back({text, color});
  Repaint();
}

void ChoiceItem::RemoveEntry(int index) {
  if (index < 0 || index >= EntryCount()) return;
  entries_.erase(entries_.begin() + index);
  Repaint();
}

void ChoiceItem::ClearEntries() {
  entries_.clear();
  Repaint();
}

int ChoiceItem::SelectedIndex() const {
  for (int i = 0; i < EntryCount(); ++i)
    if (entries_[std::size_t(i)].text == text_) return i;
  // A text that is not in the list gives -1; of entries with equal text the first one wins.
  return -1;
}

QVariant ChoiceItem::ValueData(int role) const {
  if (role == Qt::ForegroundRole) {
    const int index = SelectedIndex();
    if (index >= 0 && entries_[std::size_t(index)].color.isValid())
      return entries_[std::size_t(index)].color;
    return {};
  }
  return OptionTreeItem::ValueData(role);
}

QWidget* ChoiceItem::CreateEditor(QWidget* parent) const {
  auto* combo = new QComboBox(parent);
  combo->setEditable(false);
  combo->setFrame(false);
  // The standard item delegate paints the foreground role; a style's menu-like list may not.
  combo->setItemDelegate(new QStyledItemDelegate(combo));
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                   [combo](int index) { ShowEntryColor(combo, index); });
  return combo;
}

void ChoiceItem::LoadEditor(QWidget* editor) const {
  auto* combo = static_cast<QComboBox*>(editor);
  combo->clear();
  for (const Entry& entry : entries_) {
    combo->addItem(entry.text);
    if (entry.color.isValid())
      combo->setItemData(combo->count() - 1, entry.color, Qt::ForegroundRole);
  }
  const int index = SelectedIndex();
  // A value outside the list still shows in the closed box, as its placeholder.
  combo->setPlaceholderText(index < 0 ? text_ : QString());
  // Set after filling, because a combo box may select its first entry by itself; -1 keeps it
  // unselected.
  combo->setCurrentIndex(index);
  ShowEntryColor(combo, index);
}

bool ChoiceItem::StoreEditor(QWidget* editor) {
  auto* combo = static_cast<QComboBox*>(editor);
  const int index = combo->currentIndex();
  // With nothing chosen (-1) a text outside the list survives the commit.
  if (index < 0 || index >= EntryCount() || entries_[std::size_t(index)].text == text_)
    return false;
  text_ = entries_[std::size_t(index)].text;
  return true;
}

}  // namespace valdo::ui
