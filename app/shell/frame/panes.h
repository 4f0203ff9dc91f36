// The two tabbed panes of the main window.
//
// CLeftView, the tree pane: tabs of tree pages (TreePage), added by tab title (a page whose
// tab title equals an open one's replaces it in place). It answers for the current tree page:
// its selected element, the category of a new requirement, whether Search Tree is enabled;
// commands are offered to the current page first.
//
// CDorvaneView, the main view: list pages, each in a bar (CSheetBase); opened with or without
// replacing a page of the same full title. It answers the frame's questions about the current
// list page (nothing, null or false when the current page is no list page), filters it and
// prints it. User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "shell/frame/tabpane.h"

class QPrinter;

namespace dorvane {

class DorvaneSession;
class ListWindow;
class TreePage;

class CLeftView : public TabPane {
  Q_OBJECT
 public:
  explicit CLeftView(QWidget* parent);
  // Takes the page; answers its index.
  int AddSheet(std::unique_ptr<SheetProperty> page);
  TreePage* CurrentTree() const;
  int32_t GetSelectedElement() const;
  int GetNewRequirementCategory(int32_t element) const;
  bool IsSearchTreeEnabled() const;
  void ShowTreeToolButtons(bool show);
  // The current tree page's handling of a command; false when it leaves it to the frame.
  bool RouteCommand(uint32_t id) const;
  void OnDragKeyState(uint32_t state) const;
};

class CDorvaneView : public TabPane {
  Q_OBJECT
 public:
  CDorvaneView(DorvaneSession& session, QWidget* parent);
  int OpenSheet(std::unique_ptr<SheetProperty> page, bool replace);
  // The current page's list window; null when the current page is no list page.
  ListWindow* CurrentList() const;
  void SetListToolButtons(bool show);
  // Filter List on the current page.
  void FilterSheet();
  int32_t GetSelectedElement() const;
  int32_t GetSelectedRequirement() const;
  std::vector<int32_t> GetSelectedIds() const;
  int32_t GetAdjacentElement(int direction, bool requirementOnly) const;
  bool HasFilter() const;
  bool IsRequirementList() const;
  bool CanPaste() const;
  // Print and Print Preview are enabled on a list page with a report control.
  bool CanPrint() const;
  // Prints the current list (every page with the report's header and footer for the title
  // "Title"); answers the number of pages, 0 when nothing was printed.
  int PrintCurrentList(QPrinter& printer) const;
  void PreviewCurrentList() const;

  void SendToBar(int index, int kind, CDorvaneHint* hint) override;

 private:
  DorvaneSession& session_;
};

}  // namespace dorvane
