// CRequest: the tabbed requirement editor widget: a tab bar ("1000") over a stack of pages,
// around an EditorController that holds the logic. A tab change the controller refuses is
// put back without a second notice. The editor's messages to its host are signals:
// editorModified (UM_EDITOR_MODIFIED), editorReadOnly (UM_EDITOR_READONLY) and updateSheet
// (UM_UPDATE_SHEET with the update kind and the element).
//
// Pages are made by kind: the Description pages here, the others by the factory registered
// for their kind (RegisterPageKind), else a plain page with the caption holding their tab.
// GUI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "editor/editorcontroller.h"

class QStackedWidget;
class QTabBar;

namespace dorvane {

class CDorvaneHint;
class CRequestSheet;

using PageFactory = std::function<CRequestSheet*(const PageRow& row, EditorController& editor, QWidget* parent)>;
// A page class's registration for its kind (the program's pages register at start-up).
void RegisterPageKind(PageKind kind, PageFactory factory);

class CRequest : public QWidget, private EditorView {
  Q_OBJECT

 public:
  // mode 1: a new change.
  CRequest(int mode, EditorContext context, QWidget* parent = nullptr);
  ~CRequest() override;

  EditorController& Controller() { return *controller_; }
  QTabBar* Tabs() const { return tabs_; }
  CRequestSheet* Page(int index) const;
  // UM_UPDATE_SHEET to every page; the number of pages.
  int SendToAllPages(int kind, CDorvaneHint* hint);
  // UM_RELOAD_LOOKUPS to every page.
  void ReloadLookups();

 signals:
  void editorModified(bool modified);
  void editorReadOnly(bool readOnly);
  void updateSheet(int kind, int value, int param);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CRequestSheet* CreatePage(const PageRow& row) override;
  void DestroyPages() override;
  void SetTabs(const std::vector<std::pair<std::string, int>>& tabs) override;
  void ShowPage(int index) override;
  void SetRedraw(bool on) override;
  void EditorModified(bool modified) override { emit editorModified(modified); }
  void EditorReadOnly(bool readOnly) override { emit editorReadOnly(readOnly); }
  void UpdateSheet(int kind, int32_t value, int32_t param) override { emit updateSheet(kind, value, param); }
  void OnTabChanged(int index);
  // True when the tab bar has these tabs, in this order, already.
  bool ShowsTabs(const std::vector<std::pair<std::string, int>>& tabs) const;

  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  std::vector<CRequestSheet*> pages_;
  int shownTab_ = -1;
  std::unique_ptr<EditorController> controller_;
};

}  // namespace dorvane
