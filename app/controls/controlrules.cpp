/*
 * Pure functions that turn a control's state into named colours, image numbers, an item index or
 * check-mark points. They keep no state, so the calls need no order. Where several conditions hold
 * at once, the order of the tests decides which one wins.
 */
#include "controls/controlrules.h"

#include <cmath>

namespace dorvane {

namespace {

// Sizes are products of single-precision factors, widened and then cut toward zero.
int Trunc(double value, double factor) {
  // The product is formed in float before widening; a double product could land on the other side
  // of a whole number and change a size by one pixel.
  return static_cast<int>(std::trunc(static_cast<double>(static_cast<float>(value) * static_cast<float>(factor))));
}
int Ceil(double value, double factor) {
  return static_cast<int>(std::ceil(static_cast<double>(static_cast<float>(value) * static_cast<float>(factor))));
}

}  // namespace

// At scale 1 an item from 0 to 16 gives size 13 and top 17 / 2 - 14 / 2 = 1. The three strokes
// then start at (3, 6), (3, 7) and (3, 8), each one pixel below the last.
CheckBoxGeometry CheckBoxLayout(double sx, double sy, int itemTop, int itemBottom) {
  CheckBoxGeometry g;
  g.size = 1 + Trunc(12, sy);
  g.top = (itemTop + itemBottom + 1) / 2 - (g.size + 1) / 2;
  const int strokes = Trunc(3, sx);
  for (int i = 0; i < strokes; ++i) {
    g.strokes.push_back({QPoint(Trunc(3, sx), g.top + Trunc(5, sy) + i),
                         QPoint(Trunc(5, sx), g.top + Ceil(7, sy) + i),
                         QPoint(Trunc(10, sx), g.top + Trunc(2, sy) + i)});
  }
  return g;
}

ControlColor CheckBoxFill(bool pressedAndShownDown, bool disabled) {
  return pressedAndShownDown || disabled ? ControlColor::ButtonFace : ControlColor::Item;
}

ItemColors ComboItemColors(bool selected, bool disabled, bool inSelectionField, bool highlighted) {
  ItemColors c{ControlColor::Window, ControlColor::Item};
  if (selected) c.back = ControlColor::Highlight;
  // Written after the selected case, so a disabled item takes the button face even when selected.
  if (disabled) c.back = ControlColor::ButtonFace;
  if (!selected && !disabled && inSelectionField && highlighted) c.back = ControlColor::Marking;
  if (selected) c.text = ControlColor::ItemComplement;
  if (disabled) c.text = ControlColor::GrayText;
  return c;
}

unsigned ComplementColorRef(unsigned colorRef) { return ~colorRef & 0xFFFFFFu; }

// The first of several equal items wins.
int FindExact(const QStringList& items, const QString& text) {
  for (int i = 0; i < items.size(); ++i)
    if (items[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

ItemColors ListRowColors(bool selected, bool focused) {
  if (!selected) return {ControlColor::Item, ControlColor::Item};
  if (focused) return {ControlColor::Highlight, ControlColor::HighlightText};
  return {ControlColor::ButtonFace, ControlColor::WindowText};
}

ControlColor DatePickerBack(bool enabled, bool changed) {
  if (!enabled) return ControlColor::ButtonFace;
  return changed ? ControlColor::Marking : ControlColor::Window;
}

EditColors EditFieldColors(bool readOnly, bool enabled, bool focused, bool modified) {
  // Tested first: a modified read-only field keeps its marking, while a disabled one that is not
  // read-only loses it below.
  if (readOnly && modified) return {ControlColor::Marking, ControlColor::Marking};
  if (readOnly || !enabled) return {ControlColor::ButtonFace, ControlColor::ButtonFace};
  if (!modified) return {ControlColor::Window, ControlColor::Window};
  // While focused the text cells are white and the rest of the field keeps the marking.
  return {focused ? ControlColor::Window : ControlColor::Marking, ControlColor::Marking};
}

int CheckListImage(int checkState, bool enabled) {
  // Disabled boxes use images 2 and 3 for states 0 and 1; other states keep their number.
  if (!enabled && (checkState == 0 || checkState == 1)) return checkState + 2;
  return checkState;
}

ControlColor CheckListBack(bool selected, bool enabled) {
  return selected && enabled ? ControlColor::Highlight : ControlColor::Window;
}

}  // namespace dorvane
