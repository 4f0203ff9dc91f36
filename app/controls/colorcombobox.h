// CColorComboBox: a drop-down list whose items carry a text colour and a 32-bit value, with a
// free text shown while nothing is selected and a marking background in the selection field
// after the user picks an item.
//
// Items are added with QComboBox's own addItem/insertItem; colours are COLORREF numbers, an
// item never given one paints in the window-text colour (white on the selection highlight).
// The free text is shown through the placeholder, so it appears exactly while the current
// index is -1. Marking (ComboMarkState): on after a user pick (activated) or SetHighlight(true),
// off after SetCurSel, SetText and SetHighlight(false); ResetContent keeps it; never shown
// while disabled. The requirement editor's pages and the option tree use it through
// CDorvaneColorComboBox. GUI thread only.
#pragma once

#include <QComboBox>
#include <cstdint>

#include "controls/colorref.h"
#include "controls/controlrules.h"

namespace dorvane {

class CColorComboBox : public QComboBox {
  Q_OBJECT

 public:
  // Item data roles of the records.
  static constexpr int kTextColorRole = Qt::UserRole + 40;
  static constexpr int kValueRole = Qt::UserRole + 41;

  explicit CColorComboBox(QWidget* parent = nullptr);

  // Defaults for an index out of range: the window-text colour and 0.
  COLORREF GetItemTextColor(int index) const;
  uint32_t GetItemValue(int index) const;
  // Nothing for an index out of range.
  void SetItemTextColor(int index, COLORREF color);
  // False for an index out of range.
  bool SetItemValue(int index, uint32_t value);

  void SetHighlight(bool on);
  bool IsHighlighted() const { return mark_.Highlighted(); }
  void SetHighlightColor(COLORREF color);
  COLORREF HighlightColor() const { return highlight_; }

  // Select by index (-1: none); clears the marking first. Answers the index, -1 when out of range.
  int SetCurSel(int index);
  // Empties the list and the free text.
  void ResetContent();
  // No selection, then text as the window text (editable combos) and as the free text.
  void SetText(const QString& text);
  // The window text, or the free text when that is empty.
  QString GetText() const;
  QString FreeText() const { return placeholderText(); }

  // What the selection field paints, as the rules decide it.
  QColor FieldBackground() const;
  QColor FieldTextColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class ItemDelegate;
  ComboMarkState mark_;
  COLORREF highlight_;
};

}  // namespace dorvane
