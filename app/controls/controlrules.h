// The decisions of the program's own controls, apart from the widgets: which colour a part
// paints in, whether a field counts as changed, where the check mark goes, which item a text
// selects. The widgets call these and only paint; tables test them without a screen.
//
// Colours are named (ControlColor) rather than given, because the widget resolves them at its
// own moment: the system colours from the palette, Marking from the colour its owner set
// (usually the option ModifiedBkColor), Item from the item's own record.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace dorvane {

enum class ControlColor {
  Window,
  WindowText,
  ButtonFace,
  Highlight,
  HighlightText,
  GrayText,
  Marking,  // the control's marking (highlight, changed, modified) colour
  Item,     // the item's or row's own colour
  ItemComplement,  // the item's colour inverted within 24 bits (white on the highlight)
};

// --- Check box (CColorCheckBox).
// The geometry of the check square and mark for an item spanning [itemTop, itemBottom) at
// the scale factors of both axes (small-icon size / 16, at least 1).
struct CheckBoxGeometry {
  int size = 0;  // the square's side; its left edge is 0
  int top = 0;
  std::vector<std::array<QPoint, 3>> strokes;  // one-pixel polylines of the mark
};
CheckBoxGeometry CheckBoxLayout(double scaleX, double scaleY, int itemTop, int itemBottom);

// What the check square is filled with.
ControlColor CheckBoxFill(bool pressedAndShownDown, bool disabled);  // else the box colour: Item

// --- Colour combo box (CColorComboBox).
// The change highlight of the selection field: on after a user pick or SetHighlight(true),
// off after SetCurSel (and so SetText) or SetHighlight(false); emptying keeps it.
class ComboMarkState {
 public:
  bool Highlighted() const { return highlighted_; }
  void UserPicked() { highlighted_ = true; }
  void SetCurSel() { highlighted_ = false; }
  void SetHighlight(bool on) { highlighted_ = on; }
  void ResetContent() {}
  // The field shows the marking only while the control is enabled.
  bool FieldMarked(bool enabled) const { return enabled && highlighted_; }

 private:
  bool highlighted_ = false;
};

struct ItemColors {
  ControlColor back;
  ControlColor text;
};
// An item drawn in the list or (inSelectionField) in the selection field.
ItemColors ComboItemColors(bool selected, bool disabled, bool inSelectionField, bool highlighted);
// The item's colour with its 24 bits inverted (0x00BBGGRR).
unsigned ComplementColorRef(unsigned colorRef);

// The index of the item whose whole text equals text, ignoring case; -1 when none. A text
// that only begins an item's text selects nothing.
int FindExact(const QStringList& items, const QString& text);

// --- Colour list (CColorListCtrl). The pair a row paints in.
ItemColors ListRowColors(bool selected, bool focused);  // Item = the row's own colours

// --- Date picker (CColorDateTimeCtrl).
ControlColor DatePickerBack(bool enabled, bool changed);

// --- Change-marking check box (CDorvaneColorCheckBox).
// The state the program last set is the initial one; a user click marks the box while its
// tick differs from that state. A state other than 0 or 1 shows unticked and equals no tick.
class ChangeMarker {
 public:
  void SetInitialCheck(int state) {
    initial_ = state;
    ticked_ = state == 1;
    marked_ = false;
  }
  void Click() {
    ticked_ = !ticked_;
    marked_ = (ticked_ ? 1 : 0) != initial_;
  }
  bool Ticked() const { return ticked_; }
  bool Marked() const { return marked_; }
  int Initial() const { return initial_; }

 private:
  int initial_ = 0;
  bool ticked_ = false;
  bool marked_ = false;
};

// --- Change-marking edit (CXEdit). The text cells' background and the field's fill.
struct EditColors {
  ControlColor text;
  ControlColor field;
};
EditColors EditFieldColors(bool readOnly, bool enabled, bool focused, bool modified);

// --- Check list (CXCheckListBox).
// The image of bitmap 368 for a check state (0 unticked, 1 ticked, 2 grey).
int CheckListImage(int checkState, bool enabled);
ControlColor CheckListBack(bool selected, bool enabled);

}  // namespace dorvane
