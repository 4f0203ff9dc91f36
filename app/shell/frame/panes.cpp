/*
 * Both panes follow one pattern: opening a page first hides the host windows of the open ones,
 * then hands the page to the sheet collection and passes the resulting index to ShowPlaced.
 * Queries and commands go through CurrentTree or CurrentList, which look up the current page
 * afresh on each call and give null when it is of another kind. The members that use them turn
 * that null into a neutral answer, so the frame can ask without checking what is open. Neither
 * class keeps a pointer to a tree or list between calls.
 */
#include "shell/frame/panes.h"

#include <QApplication>
#include <QCursor>

#include "resources/stringtable.h"
#include "shell/frame/sheetbase.h"
#include "shell/pages/sheetpage.h"
#include "ui/report/reportprinter.h"

namespace dorvane {

CLeftView::CLeftView(QWidget* parent) : TabPane(ViewKind::TreePane, parent) {
  setObjectName(QStringLiteral("102"));
}

int CLeftView::AddSheet(std::unique_ptr<SheetProperty> page) {
  for (int i = 0; i < Sheets().Count(); ++i)
    if (QWidget* host = Sheets().At(i)->GetHostWnd()) host->hide();
  bool replaced = false;
  // AddByTabTitle takes the page, so from here on it is reached only by index; replaced tells
  // ShowPlaced whether an open page gave way.
  int index = Sheets().AddByTabTitle(std::move(page), &replaced);
  ShowPlaced(index, replaced);
  return index;
}

TreePage* CLeftView::CurrentTree() const {
  SheetProperty* page = GetCurrentSheet();
  // The cast gives null as well when the current page's dialog is not a TreePage.
  return page ? dynamic_cast<TreePage*>(page->GetDialog()) : nullptr;
}

int32_t CLeftView::GetSelectedElement() const {
  TreePage* tree = CurrentTree();
  return tree ? tree->GetSelectedElementID() : 0;
}

int CLeftView::GetNewRequirementCategory(int32_t element) const {
  TreePage* tree = CurrentTree();
  // Without a tree page the answer is -1 here, while GetSelectedElement answers 0.
  return tree ? tree->GetNewRequirementCategory(element) : -1;
}

bool CLeftView::IsSearchTreeEnabled() const {
  TreePage* tree = CurrentTree();
  return tree && tree->IsCommandEnabled(32828);
}

void CLeftView::ShowTreeToolButtons(bool show) {
  // Goes over every open tree page, not just the current one, so the tool bars still agree after a
  // tab change.
  for (int i = 0; i < Sheets().Count(); ++i)
    if (auto* tree = dynamic_cast<TreePage*>(Sheets().At(i)->GetDialog())) tree->ShowToolBar(show);
}

bool CLeftView::RouteCommand(uint32_t id) const {
  TreePage* tree = CurrentTree();
  return tree && tree->RouteCommand(id);
}

void CLeftView::OnDragKeyState(uint32_t state) const {
  if (TreePage* tree = CurrentTree()) tree->OnDragKeyState(state);
}

CDorvaneView::CDorvaneView(DorvaneSession& session, QWidget* parent)
    : TabPane(ViewKind::MainView, parent), session_(session) {
  setObjectName(QStringLiteral("101"));
}

int CDorvaneView::OpenSheet(std::unique_ptr<SheetProperty> page, bool replace) {
  for (int i = 0; i < Sheets().Count(); ++i)
    if (QWidget* host = Sheets().At(i)->GetHostWnd()) host->hide();
  SheetProperty& placed = *page;
  // The bar is tied to the page and handed over to it before Open takes the page, so the page
  // enters the collection complete.
  auto bar = std::make_unique<CSheetBase>(session_, this);
  bar->SetPage(placed);
  // The current sheet is looked up when the handler runs; an index stored now could be out of date
  // once other tabs have closed.
  bar->SetCloseHandler([this] { CloseSheet(Sheets().Current()); });
  placed.SetSheetBase(std::move(bar));
  bool replaced = false;
  int index = Sheets().Open(std::move(page), replace, &replaced);
  ShowPlaced(index, replaced);
  return index;
}

ListWindow* CDorvaneView::CurrentList() const {
  SheetProperty* page = GetCurrentSheet();
  if (!page || page->GetType() != kListPage) return nullptr;
  return dynamic_cast<ListWindow*>(page->GetDialog());
}

void CDorvaneView::SetListToolButtons(bool show) {
  for (int i = 0; i < Sheets().Count(); ++i)
    if (auto* bar = dynamic_cast<CSheetBase*>(Sheets().At(i)->GetSheetBase())) bar->SetBarVisible(show);
}

void CDorvaneView::SendToBar(int index, int kind, CDorvaneHint* hint) {
  if (SheetProperty* page = Sheets().At(index))
    if (auto* bar = dynamic_cast<CSheetBase*>(page->GetSheetBase())) bar->OnUpdateSheet(kind, hint);
}

// Runs the list's filter dialog and applies the result in one of three ways: to a duplicate in a
// new tab, as check marks on matching rows, or to the list itself. Check marks leave the title
// alone; the other two add a suffix.
void CDorvaneView::FilterSheet() {
  ListWindow* list = CurrentList();
  SheetProperty* page = GetCurrentSheet();
  // A non-null list implies a non-null page, so this test covers both pointers.
  if (!list) return;
  ListFilterDialog* filter = list->GetFilterDialog();
  if (!filter || !filter->Run(this)) return;
  // Qt stacks override cursors, so each return after this line needs its own
  // restoreOverrideCursor, the failed duplicate included.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (filter->IsNewTab()) {
    std::unique_ptr<SheetProperty> copy = page->Duplicate();
    if (!copy) {
      QApplication::restoreOverrideCursor();
      return;
    }
    auto* copyList = dynamic_cast<ListWindow*>(copy->GetDialog());
    // The filter dialog moves from the original list to the copy and must be in place before
    // ApplyFilter runs there.
    copyList->SetFilterDialog(list->ReleaseFilterDialog());
    copyList->ApplyFilter();
    // The suffix goes on before OpenSheet, so the page is placed under its filtered title.
    copy->AppendSuffix(NewTabFilterSuffix(copy->GetSuffix()));
    OpenSheet(std::move(copy), false);
  } else if (filter->IsAddCheck()) {
    list->CheckMatchingRows();
  } else {
    list->ApplyFilter();
    page->AppendSuffix(InPlaceFilterSuffix(page->GetSuffix()));
  }
  QApplication::restoreOverrideCursor();
  RefreshTabTitle();
}

int32_t CDorvaneView::GetSelectedElement() const {
  ListWindow* list = CurrentList();
  return list ? list->GetSelectedElement() : 0;
}

int32_t CDorvaneView::GetSelectedRequirement() const {
  ListWindow* list = CurrentList();
  return list ? list->GetSelectedRequirement() : 0;
}

std::vector<int32_t> CDorvaneView::GetSelectedIds() const {
  ListWindow* list = CurrentList();
  return list ? list->GetSelectedIds() : std::vector<int32_t>{};
}

int32_t CDorvaneView::GetAdjacentElement(int direction, bool requirementOnly) const {
  ListWindow* list = CurrentList();
  return list ? list->GetAdjacentElement(direction, requirementOnly) : 0;
}

bool CDorvaneView::HasFilter() const {
  ListWindow* list = CurrentList();
  return list && list->GetFilterDialog();
}

bool CDorvaneView::IsRequirementList() const {
  ListWindow* list = CurrentList();
  return list && list->IsRequirementList();
}

bool CDorvaneView::CanPaste() const {
  ListWindow* list = CurrentList();
  return list && list->CanPaste();
}

bool CDorvaneView::CanPrint() const {
  ListWindow* list = CurrentList();
  return list && list->GetReportControl();
}

int CDorvaneView::PrintCurrentList(QPrinter& printer) const {
  ListWindow* list = CurrentList();
  if (!list || !list->GetReportControl()) return 0;
  valdo::ui::ReportPrinter print(*list->GetReportControl());
  print.setTitle(QStringLiteral("Title"));
  print.setRowSpacing(2);
  return print.print(printer);
}

void CDorvaneView::PreviewCurrentList() const {
  ListWindow* list = CurrentList();
  if (!list || !list->GetReportControl()) return;
  valdo::ui::ReportPrinter print(*list->GetReportControl());
  print.setTitle(QStringLiteral("Title"));
  print.setRowSpacing(2);
  // The preview takes a non-const parent widget while this method is const, hence the cast.
  print.preview(const_cast<CDorvaneView*>(this));
}

}  // namespace dorvane

#include "moc_panes.cpp"
