// The common part of the two tabbed panes (the tree pane CLeftView and the main view
// CDorvaneView): a tab bar (control 1000) over the area where the current page's host window
// is shown, kept in step with a SheetList; the tab context menu ("&Close" 32845, "Close &All"
// 32853), tab tool tips with the page's full title, and the forwarding of updates to the pages
// (PageView, shell/updaterouter.h). User-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "shell/pages/sheetproperty.h"
#include "shell/updaterouter.h"

class QTabBar;
class QStackedLayout;

namespace dorvane {

class TabPane : public QWidget, public PageView {
  Q_OBJECT
 public:
  TabPane(ViewKind kind, QWidget* parent);
  ~TabPane() override;

  SheetList& Sheets() { return sheets_; }
  const SheetList& Sheets() const { return sheets_; }
  SheetProperty* GetCurrentSheet() const { return sheets_.CurrentPage(); }
  QTabBar* TabBar() const { return tabs_; }

  void CloseSheet(int index);
  void CloseAllSheets();
  // Negative does nothing; kLastTab selects the last tab. Gives the page the focus.
  void SelectTab(int index);
  // Ctrl+Tab and Ctrl+Shift+Tab; past the ends the pane's out-of-tabs handler runs.
  void NextTab(bool backwards);
  void RefreshTabTitle();
  // Called when Ctrl+Tab runs past the last tab (backwards: before the first).
  void SetOutOfTabsHandler(std::function<void(bool backwards)> handler) { outOfTabs_ = std::move(handler); }

  // PageView.
  ViewKind Kind() const override { return kind_; }
  int PageCount() const override { return sheets_.Count(); }
  QObject* PageWindow(int index) const override;
  void SendToPage(int index, int kind, CDorvaneHint* hint) override;
  void CloseAllPages() override { CloseAllSheets(); }

 signals:
  void currentPageChanged();

 protected:
  // Places a page put into the list at index: the tab (inserted or renamed), the host window.
  void ShowPlaced(int index, bool replaced);
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void SyncCurrent();
  void ShowTitleAsTip(int index);

  ViewKind kind_;
  SheetList sheets_;
  QTabBar* tabs_;
  QWidget* area_;
  QStackedLayout* stack_;
  std::function<void(bool)> outOfTabs_;
};

}  // namespace dorvane
