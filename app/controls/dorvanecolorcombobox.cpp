/*
 * Finds items through FindExact on a copy of the item texts, taken in index order so that its
 * answer is also the combo index.
 */
#include "controls/dorvanecolorcombobox.h"

#include "controls/controlrules.h"

namespace dorvane {

QStringList ComboItemTexts(const QComboBox& combo) {
  QStringList texts;
  texts.reserve(combo.count());
  for (int i = 0; i < combo.count(); ++i) texts.push_back(combo.itemText(i));
  return texts;
}

int CDorvaneColorComboBox::SelectExact(int, const QString& text) {
  // Clears first, so a failed search leaves no earlier text behind.
  SetText(QString());
  return SetCurSel(FindExact(ComboItemTexts(*this), text));
}

void CDorvaneColorComboBox::SelectOrSetText(const QString& text) {
  if (SelectExact(-1, text) == -1) SetText(text);
  update();
}

}  // namespace dorvane

#include "moc_dorvanecolorcombobox.cpp"
