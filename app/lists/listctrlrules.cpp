/*
 * Turns key and mouse events into changes of the shared drag state and a list of messages for the
 * caller to send. Because the state is held by reference, setting it to 0 here ends the drag for
 * its other users too.
 */
#include "lists/listctrlrules.h"

namespace dorvane {

namespace {
constexpr int kLow8Bits = 0xFF;
}

ListCtrlReaction CDorvaneListCtrlRules::OnKeyDown(int key) {
  ListCtrlReaction r;
  if (Dragging() && (key == kKeyShift || key == kKeyControl)) {
    state_ |= key == kKeyShift ? kDragShift : kDragCtrl;
    r.sent.push_back({UM_DRAG_KEYSTATE, state_});
  }
  r.sent.push_back({valdo::win::WM_KEYDOWN, key});
  return r;
}

ListCtrlReaction CDorvaneListCtrlRules::OnKeyUp(int key) {
  ListCtrlReaction r;
  if (Dragging() && (key == kKeyShift || key == kKeyControl)) {
    state_ &= kDragKindMask;
    r.sent.push_back({UM_DRAG_KEYSTATE, state_});
  }
  return r;
}

ListCtrlReaction CDorvaneListCtrlRules::OnMouseMove(bool leftDown, bool rightDown, bool shift, bool ctrl) {
  ListCtrlReaction r;
  // Drops the old Shift and Ctrl bits but keeps the right-button bit, then sets them from the keys
  // held now: 0x181 with only Ctrl down becomes 0x281.
  state_ &= kLow8Bits;
  // Equal means no button or both, which ends the drag; the message below then carries 0.
  if (leftDown == rightDown) {
    r.arrowCursor = true;
    state_ = 0;
  } else if (Dragging()) {
    if (shift) state_ |= kDragShift;
    if (ctrl) state_ |= kDragCtrl;
  }
  r.sent.push_back({UM_DRAG_OVER, state_});
  return r;
}

ListCtrlReaction CDorvaneListCtrlRules::OnLButtonUp(bool shift, bool ctrl) {
  ListCtrlReaction r;
  if (Dragging()) {
    r.arrowCursor = true;
    // The modifiers are those at the release, not the stored ones: 0x101 released with only Ctrl
    // down sends 0x201.
    int drop = state_ & kDragKindMask;
    if (shift) drop |= kDragShift;
    if (ctrl) drop |= kDragCtrl;
    r.sent.push_back({UM_DROP, drop});
  }
  state_ = 0;
  return r;
}

ListCtrlReaction CDorvaneListCtrlRules::OnRButtonUp() {
  ListCtrlReaction r;
  if (Dragging()) {
    r.arrowCursor = true;
    r.sent.push_back({UM_DRAG_DROP_MENU, state_});
    // Only a right-button release that ends a drag keeps the event from the kit.
    r.kitHandles = false;
  }
  state_ = 0;
  return r;
}

bool CDorvaneListCtrlRules::EnterOpensRow(int key, bool editing, bool ctrl, bool hasFocusedRow,
                                          bool hasFocusedColumn) {
  return key == kKeyReturn && !editing && !ctrl && hasFocusedRow && hasFocusedColumn;
}

}  // namespace dorvane
