// CDorvaneComboBox: a plain combo box that selects an item by its whole text, ignoring case,
// never by prefix: the dialogs that offer a fixed list use it. GUI thread only.
#pragma once

#include <QComboBox>

namespace dorvane {

class CDorvaneComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CDorvaneComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

  // The index of the whole-text match, or -1 with the selection cleared. start is not used.
  int SelectExact(int start, const QString& text);
  // The selected index; without a match the text goes into the edit field (editable combos)
  // and -1 is answered.
  int SelectOrSetText(const QString& text);
};

}  // namespace dorvane
