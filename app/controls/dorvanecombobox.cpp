/*
 * Selects by FindExact's index and reports that index, so the caller can tell a match from free
 * text.
 */
#include "controls/dorvanecombobox.h"

#include "controls/controlrules.h"
#include "controls/dorvanecolorcombobox.h"

namespace dorvane {

int CDorvaneComboBox::SelectExact(int, const QString& text) {
  const int index = FindExact(ComboItemTexts(*this), text);
  // An index of -1 deselects in Qt.
  setCurrentIndex(index);
  return index;
}

int CDorvaneComboBox::SelectOrSetText(const QString& text) {
  const int index = SelectExact(-1, text);
  if (index == -1 && isEditable()) setEditText(text);
  return index;
}

}  // namespace dorvane

#include "moc_dorvanecombobox.cpp"
