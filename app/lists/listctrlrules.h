// CDorvaneListCtrlRules: what the list's report control does with the keys and mouse buttons
// of a drag, kept apart from the widget so that it is tested without a screen.
//
// The drag state is the main window's one integer shared by lists and trees: the low 7 bits
// the kind of drag (0 none), 0x80 a right-button drag, 0x100 Shift, 0x200 Ctrl. Each handler
// changes the state and answers the messages the control sends its parent, in order, and
// whether the kit's own handling of the event still runs. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/window_messages.h"
#include "shell/dragcontroller.h"
#include "platform/win/window_state.h"

namespace dorvane {

// Messages of the drag protocol between the list and tree controls and their windows; their
// numbers are shared with the trees and the main window.
inline constexpr valdo::win::UINT UM_DROP = valdo::win::WM_USER + 3;
inline constexpr valdo::win::UINT UM_DRAG_OVER = valdo::win::WM_USER + 4;
inline constexpr valdo::win::UINT UM_DRAG_DROP_MENU = valdo::win::WM_USER + 5;
inline constexpr valdo::win::UINT UM_DRAG_KEYSTATE = valdo::win::WM_USER + 8;


inline constexpr int kKeyShift = 0x10;
inline constexpr int kKeyControl = 0x11;
inline constexpr int kKeyReturn = 0x0D;

struct ListCtrlMessage {
  valdo::win::UINT message;
  int64_t wParam;  // the drag state, or the key code of WM_KEYDOWN
  bool operator==(const ListCtrlMessage&) const = default;
};

struct ListCtrlReaction {
  std::vector<ListCtrlMessage> sent;
  bool kitHandles = true;
  bool arrowCursor = false;
};

class CDorvaneListCtrlRules {
 public:
  explicit CDorvaneListCtrlRules(int& dragState) : state_(dragState) {}

  ListCtrlReaction OnKeyDown(int key);
  ListCtrlReaction OnKeyUp(int key);
  ListCtrlReaction OnMouseMove(bool leftDown, bool rightDown, bool shift, bool ctrl);
  ListCtrlReaction OnLButtonUp(bool shift, bool ctrl);
  ListCtrlReaction OnRButtonUp();
  // Enter becomes a double click on the focused cell (and the key is consumed) only then.
  static bool EnterOpensRow(int key, bool editing, bool ctrl, bool hasFocusedRow, bool hasFocusedColumn);

  bool Dragging() const { return (state_ & kDragKindMask) != 0; }

 private:
  int& state_;
};

}  // namespace dorvane
