/*
 * Shows pages as tabs above a stack of their windows. The page list sheets_ decides the order and
 * the current page, and tab i has to stand for page i, so each insertion or removal is made in
 * both. SyncCurrent then brings the tab bar and the stack in line with the list and emits
 * currentPageChanged. The tab bar's own signals are blocked during these updates, so they do not
 * feed back into the pane.
 */
#include "shell/frame/tabpane.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "resources/commandimages.h"
#include "shell/pages/sheetpage.h"

namespace dorvane {

TabPane::TabPane(ViewKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("1000"));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  area_ = new QWidget(this);
  stack_ = new QStackedLayout(area_);
  stack_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  layout->addWidget(area_, 1);
  tabs_->hide();
  // This also fires for the tab that is already current, which moves the focus back to its page,
  // and with -1 for a click beside the tabs.
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) { SelectTab(index); });
  tabs_->setMouseTracking(true);
}

TabPane::~TabPane() {
  // Pages go before the widgets that hold them.
  for (int i = 0; i < sheets_.Count(); ++i)
    if (QWidget* host = sheets_.At(i)->GetHostWnd()) stack_->removeWidget(host);
  sheets_.CloseAll();
}

QObject* TabPane::PageWindow(int index) const {
  SheetProperty* page = sheets_.At(index);
  return page && page->GetDialog() ? page->GetDialog()->Window() : nullptr;
}

// An index without a page, or a page without a dialog, drops the update silently.
void TabPane::SendToPage(int index, int kind, CDorvaneHint* hint) {
  if (SheetProperty* page = sheets_.At(index))
    if (page->GetDialog()) page->GetDialog()->OnUpdateSheet(kind, hint);
}

// The page must already be in sheets_ at this index; it is used without a null check. With
// replaced set, the existing tab is reused.
void TabPane::ShowPlaced(int index, bool replaced) {
  SheetProperty* page = sheets_.At(index);
  QWidget* host = page->GetHostWnd();
  const QSignalBlocker block(tabs_);
  if (replaced) {
    // The tab keeps its position; the old host left with the old page.
    tabs_->setTabText(index, QString::fromStdString(page->GetTabTitle()));
  } else {
    tabs_->insertTab(index, QString::fromStdString(page->GetTabTitle()));
  }
  ShowTitleAsTip(index);
  if (host) {
    host->setParent(area_);
    stack_->addWidget(host);
  }
  tabs_->show();
  SyncCurrent();
  if (host) host->setFocus();
}

void TabPane::SyncCurrent() {
  const QSignalBlocker block(tabs_);
  int current = sheets_.Current();
  // With no page left, it returns before the signal, which is why CloseAllSheets emits it itself.
  if (current < 0) {
    tabs_->hide();
    return;
  }
  tabs_->setCurrentIndex(current);
  if (QWidget* host = sheets_.At(current)->GetHostWnd()) {
    stack_->setCurrentWidget(host);
    // Visibility is set on each host directly, so just the current one shows.
    for (int i = 0; i < sheets_.Count(); ++i)
      if (QWidget* other = sheets_.At(i)->GetHostWnd()) other->setVisible(other == host);
  }
  emit currentPageChanged();
}

void TabPane::CloseSheet(int index) {
  SheetProperty* page = sheets_.At(index);
  if (!page) return;
  // The host is taken out of the stack while the page still exists to name it; sheets_.Close comes
  // after the tab is gone.
  if (QWidget* host = page->GetHostWnd()) {
    host->hide();
    stack_->removeWidget(host);
  }
  {
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  sheets_.Close(index);
  SyncCurrent();
  if (SheetProperty* current = sheets_.CurrentPage())
    if (QWidget* host = current->GetHostWnd()) host->show();
}

// Closes from the end, so the index stays valid as the list shrinks.
void TabPane::CloseAllSheets() {
  while (sheets_.Count() > 0) CloseSheet(sheets_.Count() - 1);
  tabs_->hide();
  emit currentPageChanged();
}

void TabPane::SelectTab(int index) {
  // Nothing changes, the focus included, when the list refuses the index.
  if (!sheets_.Select(index)) return;
  SyncCurrent();
  if (QWidget* host = sheets_.CurrentPage()->GetHostWnd()) host->setFocus();
}

void TabPane::NextTab(bool backwards) {
  switch (sheets_.Next(backwards)) {
    case SheetList::Step::NoTabs: return;
    // Next has already moved the list's current page; SelectTab brings the widgets after it and
    // sets the focus.
    case SheetList::Step::Moved: SelectTab(sheets_.Current()); return;
    case SheetList::Step::PastLast:
    case SheetList::Step::BeforeFirst:
      // Stepping past either end does not wrap here; the handler gets the direction and decides
      // where to go.
      if (outOfTabs_) outOfTabs_(backwards);
      return;
  }
}

void TabPane::RefreshTabTitle() {
  if (SheetProperty* page = sheets_.CurrentPage()) {
    tabs_->setTabText(sheets_.Current(), QString::fromStdString(page->GetTabTitle()));
    ShowTitleAsTip(sheets_.Current());
  }
}

void TabPane::ShowTitleAsTip(int index) {
  // The tab may show its title cut; its tip (which assistive clients read too) has it whole.
  if (SheetProperty* page = sheets_.At(index)) tabs_->setTabToolTip(index, QString::fromStdString(page->GetTitle()));
}

void TabPane::contextMenuEvent(QContextMenuEvent* e) {
  QPoint local = tabs_->mapFrom(this, e->pos());
  int index = -1;
  // A menu opened by key belongs to the current tab, whatever the pointer is over, and opens just
  // inside that tab's lower left corner.
  if (e->reason() == QContextMenuEvent::Keyboard) {
    index = sheets_.Current();
    if (index >= 0) {
      QRect r = tabs_->tabRect(index);
      local = QPoint(r.left() + 10, r.bottom() - 5);
    }
  } else {
    index = tabs_->tabAt(local);
  }
  // tabAt gives -1 off the tabs, so a right click elsewhere in the pane opens no menu.
  if (index < 0) return;
  // Selected first, so that Close below, which acts on the current page, hits the tab the menu was
  // opened for.
  SelectTab(index);
  QMenu menu(this);
  QAction* close = menu.addAction(CommandIcon(32845), tr("&Close"));
  close->setObjectName(QStringLiteral("cmd32845"));
  QAction* closeAll = menu.addAction(CommandIcon(32853), tr("Close &All"));
  closeAll->setObjectName(QStringLiteral("cmd32853"));
  // Null when the menu is dismissed, which matches neither action.
  QAction* chosen = menu.exec(tabs_->mapToGlobal(local));
  if (chosen == close) CloseSheet(sheets_.Current());
  if (chosen == closeAll) CloseAllSheets();
}

}  // namespace dorvane

#include "moc_tabpane.cpp"
