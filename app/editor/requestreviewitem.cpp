/*
 * Fills a list with the source requirements that still need a review, and lets the user open one
 * or clear its mark. InitData only drops the loaded flag; InitDataAtSelect does the reading, once
 * until InitData is called again. Rows and sources_ run in parallel: the row number is the index
 * of the handle, so code that adds, removes or sorts rows has to do the same to both. Mouse clicks
 * reach OnListClick through the event filter and set the buttons, whose handlers then take the row
 * from SelectedRow.
 */
#include "editor/requestreviewitem.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "data/datetext.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/listpageentrystate.h"
#include "editor/pagelist.h"
#include "editor/requestdialog.h"
#include "editor/requirementsaver.h"
#include "options/optionboolstr.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

constexpr const char* kListName = "ReviewItems";
constexpr int kOnlyDirtyRelations = 2;

// Shared by every Review page of the process.
ListSortFlags& SortFlags() {
  // Three flags, one for each column that OnListColumnClick lets through, 0 to 2.
  static ListSortFlags flags(3);
  return flags;
}

com::ComPtr<_Requirement> RequirementOf(CDorvaneData& data, int32_t tlaid) {
  com::ComPtr<com::IDispatch> element = data.GetElementByTLAID(tlaid);
  return element ? element.As<_Requirement>() : com::ComPtr<_Requirement>();
}

// The mark as the program stores it, or a date in the user's or the ISO form.
QString DateCell(const std::string& stored) {
  double date = 0;
  // The stored form is tried first, the other only when that fails. An empty mark gets the same
  // text as an unreadable one, which is also what AddRow shows when the page has no requirement.
  if (stored.empty() || (!RequirementSaver::ParseRelationDateText(stored, date) && !ParseDateText(stored, date)))
    return "Invalid DateTime";
  return QString::fromStdString(DateText(date));
}

}  // namespace

CRequestReviewitem::CRequestReviewitem(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Review Requirements", editor, parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(9, 9, 9, 9);
  refer_ = MakePageButton(this, "1048", "Refer to Source Requirement");
  reviewed_ = MakePageButton(this, "1041", "Reviewed");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(refer_);
  buttons->addWidget(reviewed_);
  grid->addLayout(buttons, 0, 0);
  grid->addWidget(new QLabel("Source Requirement List for Review:", this), 1, 0);
  list_ = MakePageList(this, "1002", {334, 174, 170});
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->addWidget(list_, 2, 0);
  grid->setRowStretch(2, 1);
  KeepColumnWidths(*this, *list_, kListName, {82, 164, 147});
  list_->header()->setSectionsClickable(true);
  // The view's mouse events go to its viewport, not to the tree widget itself, so the filter has
  // to sit there.
  list_->viewport()->installEventFilter(this);

  connect(refer_, &QPushButton::clicked, this, &CRequestReviewitem::OnButtonReferSource);
  connect(reviewed_, &QPushButton::clicked, this, &CRequestReviewitem::OnButtonReviewed);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CRequestReviewitem::OnButtonReferSource);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CRequestReviewitem::OnListColumnClick);
  EnableReviewed(0);
  refer_->setEnabled(false);
}

CRequestReviewitem::~CRequestReviewitem() = default;

bool CRequestReviewitem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    // Only mouse clicks set the buttons; a click on empty space leaves no row selected.
    if (event->type() == QEvent::MouseButtonPress &&
        !list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
      list_->clearSelection();
    if (event->type() == QEvent::MouseButtonRelease) {
      // The view has already moved the selection at the press, so OnListClick sees the clicked
      // row, or none after the clearing above.
      const bool handled = CRequestSheet::eventFilter(watched, event);
      OnListClick();
      return handled;
    }
  }
  return CRequestSheet::eventFilter(watched, event);
}

void CRequestReviewitem::InitData() {
  TraceLog("CRequest Reviewitem::InitData start");
  loaded_ = false;
}

void CRequestReviewitem::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  list_->setFocus();
}

void CRequestReviewitem::SetEntriesReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  EnableReviewed(2);
}

void CRequestReviewitem::EnableReviewed(int mode) {
  // Mode 2 leaves rowSelected_ alone, so a change of the read-only state does not lose it. With a
  // row clicked, SetEntriesReadOnly(true) turns the button off and SetEntriesReadOnly(false) turns
  // it on again without a new click.
  if (mode != 2) rowSelected_ = mode == 1;
  reviewed_->setEnabled(rowSelected_ && !readOnly_);
}

int CRequestReviewitem::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

void CRequestReviewitem::OnListClick() {
  const bool selected = SelectedRow() >= 0;
  EnableReviewed(selected ? 1 : 0);
  refer_->setEnabled(selected);
}

void CRequestReviewitem::InitDataAtSelect() {
  if (loaded_) return;
  // Set before the early returns below, so a requirement with nothing to list is not examined
  // again each time the page is selected, only after the next InitData.
  loaded_ = true;
  TraceLog("CRequest Reviewitem::InitDataAtSelect start");
  {
    const QSignalBlocker block(list_);
    list_->clear();
  }
  sources_.clear();
  EnableReviewed(0);
  refer_->setEnabled(false);
  // An earlier load that got no related list left the list disabled; this undoes it.
  list_->setEnabled(true);
  com::ComPtr<_Requirement> r = GetRequirement();
  if (IsNewRequirement() || !r || r->get_IsApproved()) return;
  com::ComPtr<tessaly::_ElementList> related;
  if (r->get_IsChange()) {
    // A change is reviewed against what its parent requirement depends on.
    const int32_t parent = r->get_ParentTLAID();
    // The type is held in bits of the handle, so a parent that is no requirement is ruled out
    // without fetching it.
    if ((static_cast<uint32_t>(parent) & tessaly::kObjectTypeMask) != tessaly::TypeRequirement) return;
    com::ComPtr<_Requirement> p = RequirementOf(Data(), parent);
    if (!p) return;
    related = p->GetRelatedRequirements(kOnlyDirtyRelations);
  } else {
    related = r->GetRelatedRequirements(kOnlyDirtyRelations);
  }
  if (!related) {
    list_->setEnabled(false);
    return;
  }
  packageIdFlag_ = COptionBoolStr::IsTrue(Session().Option("AddPackageID"));
  const QSignalBlocker block(list_);
  for (int32_t i = 0, n = related->Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> element = related->GetAt(i);
    if (com::ComPtr<_Requirement> source = element ? element.As<_Requirement>() : nullptr) AddRow(*source);
  }
}

void CRequestReviewitem::AddRow(_Requirement& source) {
  com::ComPtr<_Requirement> r = GetRequirement();
  const int32_t tlaid = source.get_TLAID();
  std::string id = source.GetRequirementID();
  if (packageIdFlag_) id = source.GetParentPackageID() + id;
  // Creating the item with list_ as its parent appends it as the last row, so adding the handle at
  // the end of sources_ keeps the two in step.
  auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(id), QString::fromStdString(source.get_Name()),
                                           DateCell(r ? r->GetRelationState(tlaid, "Date") : std::string())});
  item->setData(0, Qt::UserRole, tlaid);
  sources_.push_back(tlaid);
}

void CRequestReviewitem::OnButtonReferSource() {
  const int row = SelectedRow();
  if (row < 0) return;
  CRequestDialog window(0, Editor().Context());
  window.SetNoNavigation();
  if (!window.SetRequirement(sources_[static_cast<size_t>(row)])) return;
  window.SetViewOnly(true);
  window.exec();
}

void CRequestReviewitem::OnButtonReviewed() {
  const int row = SelectedRow();
  com::ComPtr<_Requirement> r = GetRequirement();
  if (row < 0 || !r) return;
  try {
    // The mark is written before anything on the page changes; a refusal returns with the row, its
    // handle and the buttons as they were.
    if (!r->SetRelationState(sources_[static_cast<size_t>(row)], "Dirty", "")) {
      const std::string error = r->GetLastError();
      TraceLog("CRequestReviewitem::OnButtonReviewed SetRelationState ERROR [%s]", error.c_str());
      ShowMessageBox(StoreFailureText(error));
      return;
    }
    {
      const QSignalBlocker block(list_);
      // takeTopLevelItem gives up ownership of the item, so it is deleted here. sources_ must lose
      // the same index, or the rows after it would stand for the wrong handles.
      delete list_->takeTopLevelItem(row);
    }
    sources_.erase(sources_.begin() + row);
    EnableReviewed(0);
    refer_->setEnabled(false);
    if (!sources_.empty()) return;
    if (!COptionBoolStr::IsTrue(Session().Option("AutoRemoveReviewFlag"))) return;
    r->Refresh();
    r->put_IsReconsider(false);
    if (!r->UpdateWithRelation(false)) {
      const std::string error = r->GetLastError();
      TraceLog("CRequestReviewitem::OnButtonReviewed UpdateWithRelation ERROR [%s]", error.c_str());
      ShowMessageBox(StoreFailureText(error));
      return;
    }
    Editor().SetReviewRequired(false);
    Editor().NotifyUpdateSheet(hint::kRefreshElement, r->get_TLAID());
  } catch (const std::exception& e) {
    TraceLog("CRequestReviewitem::OnButtonReviewed ERROR [%s]", e.what());
    ShowMessageBox(StoreFailureText(e.what()));
  }
}

void CRequestReviewitem::OnListColumnClick(int column) {
  if (column < 0 || column > 2) return;
  const bool ascending = SortFlags().Take(column);
  com::ComPtr<_Requirement> r = GetRequirement();
  std::vector<std::string> keys;
  // Makes one key per row, even for a source that cannot be fetched, since the order is applied to
  // rows and handles by index.
  for (int32_t tlaid : sources_) {
    com::ComPtr<_Requirement> source = RequirementOf(Data(), tlaid);
    if (!source) {
      keys.emplace_back();
    } else if (column == 0) {
      keys.push_back(source->GetRequirementID());
    } else if (column == 1) {
      keys.push_back(source->get_Name());
    } else {
      keys.push_back(r ? r->GetRelationState(tlaid, "Date") : std::string());
    }
  }
  const std::vector<size_t> order = SortedRowOrder(keys, ascending);
  // Read before the rows are taken out, because an item taken out of the list loses its selection.
  const int selected = SelectedRow();
  const QSignalBlocker block(list_);
  std::vector<QTreeWidgetItem*> items;
  while (list_->topLevelItemCount() > 0) items.push_back(list_->takeTopLevelItem(0));
  std::vector<int32_t> sorted;
  // The order holds old row numbers in their new sequence. With {2, 0, 1} the third row and
  // sources_[2] come first, then the first and the second; the selected row is known by its old
  // number and selected again.
  for (size_t i : order) {
    list_->addTopLevelItem(items[i]);
    sorted.push_back(sources_[i]);
    if (static_cast<int>(i) == selected) items[i]->setSelected(true);
  }
  sources_ = std::move(sorted);
}

void CRequestReviewitem::keyPressEvent(QKeyEvent* event) {
  if (!SwallowDialogKeys(*event)) CRequestSheet::keyPressEvent(event);
}

}  // namespace dorvane

#include "moc_requestreviewitem.cpp"
