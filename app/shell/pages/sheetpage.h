// The windows that the two tabbed panes of the main window show as pages, as interfaces the
// tree, list and editor parts of the program implement.
//
// A page window is a widget that answers UM_UPDATE_SHEET (WM_USER+1): OnUpdateSheet receives
// the update kind and the hint (shell/dorvanehint.h) of every broadcast that reaches it; the
// hint belongs to its sender and lives only during the call. A tree page is a tab of the tree
// pane (the operations of the tree dialogs' base), a list window a tab of the main view. The
// panes own their pages (through SheetProperty). User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace valdo::ui {
class ReportControl;
}

namespace dorvane {

class CDorvaneHint;

class SheetPageWindow {
 public:
  virtual ~SheetPageWindow() = default;
  // The page's widget (usually the object itself); the pane reparents, shows and hides it.
  virtual QWidget* Window() = 0;
  // UM_UPDATE_SHEET: the page's reaction to an update kind.
  virtual void OnUpdateSheet(int kind, CDorvaneHint* hint) = 0;
};

// A tab of the tree pane.
class TreePage : public SheetPageWindow {
 public:
  // The category index a new requirement created under the parent gets; -1 for none.
  virtual int GetNewRequirementCategory(int32_t /*parent*/) { return -1; }
  // Whether the page enables a command (the pane asks it for 32828, Search Tree).
  virtual bool IsCommandEnabled(uint32_t /*commandId*/) { return false; }
  // The selected node's element handle; 0 for none.
  virtual int32_t GetSelectedElementID() { return 0; }
  virtual void RefreshTree() {}
  // Offered every menu command before the frame handles it; true when the page handled it.
  virtual bool RouteCommand(uint32_t /*commandId*/) { return false; }
  // The enable state the page gives a command it handles; false when it leaves the command to
  // the frame.
  virtual bool CommandEnabledState(uint32_t /*commandId*/, bool& /*enabled*/) { return false; }
  // Shows or hides the page's tool buttons (View > TreeToolButtons).
  virtual void ShowToolBar(bool /*show*/) {}
  // WM_USER+8 from the tree pane: the drag key state (drag state word, Shift 0x100, Ctrl 0x200).
  virtual void OnDragKeyState(uint32_t /*state*/) {}
};

// The filter dialog of a list window, run by Filter List.
class ListFilterDialog {
 public:
  virtual ~ListFilterDialog() = default;
  // Runs modally; true for OK.
  virtual bool Run(QWidget* parent) = 0;
  // After OK: the result goes to a new tab ("Run (New Tab)"), or only adds checks ("Add Check").
  virtual bool IsNewTab() const = 0;
  virtual bool IsAddCheck() const = 0;
};

// The find dialog handed to a list window's search: its conditions and direction persist
// between Find, Find Next and Find Previous.
class ListFindDialog {
 public:
  virtual ~ListFindDialog() = default;
  // Runs modally; true for OK.
  virtual bool Run(QWidget* parent) = 0;
  // 0 forwards, 1 backwards.
  virtual void SetDirection(int direction) = 0;
  virtual int GetDirection() const = 0;
};

// A list window: the page of the main view that shows a list (requirements, relationships,
// the matrix and the other list kinds).
class ListWindow : public SheetPageWindow {
 public:
  virtual bool IsRequirementColumnSet() const = 0;
  // Whether the list is a requirement or relationship list (enables Find, layouts).
  virtual bool IsRequirementList() const = 0;
  // The filter dialog; null when the list has none. The window owns it.
  virtual ListFilterDialog* GetFilterDialog() = 0;
  // Takes a filter dialog over (from the page it was copied from); null lets the own one go.
  virtual void SetFilterDialog(std::unique_ptr<ListFilterDialog> dialog) = 0;
  virtual std::unique_ptr<ListFilterDialog> ReleaseFilterDialog() = 0;
  // Filters the rows in place by the filter dialog; checks the rows that match.
  virtual void ApplyFilter() = 0;
  virtual void CheckMatchingRows() = 0;
  // A copy of this window in a new window; null when the list cannot be copied.
  virtual std::unique_ptr<ListWindow> Duplicate() = 0;
  virtual valdo::ui::ReportControl* GetReportControl() = 0;
  // The paste answer; the list windows never accept a paste.
  virtual bool CanPaste() const { return false; }
  // The selected row's own element and the requirement that row belongs to; 0 without one.
  virtual int32_t GetSelectedElement() const = 0;
  virtual int32_t GetSelectedRequirement() const = 0;
  virtual std::vector<int32_t> GetSelectedIds() const = 0;
  // The previous (direction 1) or next (0) row's element; 0 at the end.
  virtual int32_t GetAdjacentElement(int direction, bool requirementOnly) const = 0;
  // The column-set key ("#LocalSetting" for the local one).
  virtual std::string GetColumnSetKey() const = 0;
  // Searches the rows with the find dialog in the dialog's direction.
  virtual void Find(ListFindDialog& /*dialog*/) {}
  // A command sent to the list window (32951, 32952, 32975 act on its checked rows); true
  // when it handled it.
  virtual bool OnCommand(uint32_t /*commandId*/) { return false; }
};

// The editor pane of the three-pane layout (the requirement view below the main view).
class EditorPane : public SheetPageWindow {
 public:
  // The handle of the requirement it shows; 0 for none.
  virtual int32_t GetRequirement() const = 0;
  // Selects a page of the editor: 0 the first, 4096 the last.
  virtual void SelectPage(int index) = 0;
};

}  // namespace dorvane
