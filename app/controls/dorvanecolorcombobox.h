// CDorvaneColorComboBox: the colour combo box that selects an item by its whole text,
// ignoring case, and shows a text that matches no item as the free text. Used by the
// requirement pages, the package properties and the option tree's combo-box item.
// GUI thread only.
#pragma once

#include "controls/colorcombobox.h"

namespace dorvane {

class CDorvaneColorComboBox : public CColorComboBox {
  Q_OBJECT

 public:
  explicit CDorvaneColorComboBox(QWidget* parent = nullptr) : CColorComboBox(parent) {}

  // The index selected, -1 when no item's whole text matches (the selection, window text and
  // free text are then empty). The marking is off afterwards. start is not used: the whole
  // list is searched.
  int SelectExact(int start, const QString& text);
  // SelectExact, or the text as the free text when nothing matches.
  void SelectOrSetText(const QString& text);
};

// The texts of a combo box's items, for FindExact.
QStringList ComboItemTexts(const QComboBox& combo);

}  // namespace dorvane
