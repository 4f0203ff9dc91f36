/*
 * Runs one list page: it takes columns and rows from its provider, puts them in a report control
 * and keeps them current. The control owns the rows, two maps find them by element and by
 * requirement handle, and a set of shown handles decides whether an update refreshes a row or may
 * add one. Maps, set and control must change together, so rows come and go through a few shared
 * methods. Changes arrive as hints with a kind and two numbers, and commands act on the selected
 * or checked rows through hooks and broadcasts.
 */
#include "lists/listrequirementdialog.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "controls/progresswindow.h"
#include "data/categorystore.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/columnformats.h"
#include "data/dorvanedata.h"
#include "lists/cachestatuses.h"
#include "lists/listcheckcells.h"
#include "lists/listfiller.h"
#include "lists/listpaintmanager.h"
#include "lists/listrequirementids.h"
#include "lists/listrequirementrecord.h"
#include "lists/otherrecords.h"
#include "lists/relationdeletedialog.h"
#include "data/session.h"
#include "resources/images.h"
#include "resources/stringtable.h"
#include "search/searchdialog.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "ui/images/imagelist.h"
#include "ui/menu/commandmenu.h"
#include "ui/images/imagestrip.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportpaintmanager.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane {

namespace {

using columns::kKindChoice;
using columns::kKindIcon;
using columns::kKindNumber;
constexpr int kKindMemo = columns::kKindMultiLine;
constexpr int32_t kAttributeStatus = 180;
constexpr int32_t kAttributeAssignedMember = 198;
constexpr int32_t kAttributeAssignedMemberRole = 532;
// Index 6 in the icon list is the first category icon, as the constructor appends those behind the
// six fixed ones.
constexpr int kHeaderIconImage = 6;
constexpr uint32_t kStringFound = 346;
constexpr uint32_t kStringNotFound = 345;
constexpr uint32_t kStringCannotDelete = 148;
constexpr uint32_t kStringWriteError = 287;
constexpr uint32_t kStringLockedByOthers = 625;
constexpr uint32_t kStringNoChecked = 629;
constexpr uint32_t kStringInTrash = 634;
constexpr uint32_t kStringUneditable = 637;
constexpr uint32_t kStringChangeCategories = 672;
using listids::kAttributeId;
constexpr uint32_t kCommandDelete = 32780;
constexpr uint32_t kCommandLocate = 32854;
constexpr uint32_t kCommandDeleteRelationship = 32859;
constexpr uint32_t kCommandCheckedAttributes = 32951;
constexpr uint32_t kCommandCheckedCategory = 32975;
constexpr uint32_t kCommandCheckedDelete = 32952;
constexpr uint32_t kCommandSortAsNumber = 32965;
constexpr uint32_t kCommandSortAsString = 32966;
using listids::kSortAsNumber;
constexpr int32_t kSortAsString = 1;

bool IsRequirementHandle(int32_t handle) { return tessaly::ObjectTypeOf(handle) == tessaly::TypeRequirement; }

void ShowMissing() { ShowMessageBox(ResourceString(kMessageRequirementMayBeDeleted)); }

// Takes one row out of an index and drops the entry once its vector is empty. FirstByElement and
// FirstByRequirement rely on this: they call front() on an entry they find without asking whether
// it is empty.
void Erase(std::unordered_map<int32_t, std::vector<CListDorvaneRecord*>>& index, int32_t key,
           CListDorvaneRecord* row) {
  auto it = index.find(key);
  if (it == index.end()) return;
  auto& rows = it->second;
  rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
  if (rows.empty()) index.erase(it);
}

}  // namespace

// The services are read from provider_ because the parameter has already been moved from, so
// provider_ must be declared before services_ in the class. The services are borrowed and must
// outlive the window.
CListRequirementDialog::CListRequirementDialog(std::unique_ptr<CListRecordDatas> provider, QWidget* parent,
                                               CListRequirementDialog* source)
    : QWidget(parent), provider_(std::move(provider)), services_(provider_->Services()) {
  setObjectName(QStringLiteral("105"));
  control_ = new valdo::ui::ReportControl(this);
  control_->setObjectName(QStringLiteral("1002"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_);

  // Row icons: the six fixed ones, then the category icons from index 6.
  icons_ = std::make_unique<valdo::ui::ImageList>(QSize(16, 14));
  icons_->Append(valdo::ui::ImageStrip(LoadMaskedBitmap(337, QColor(255, 0, 255), 6, 14), 16));
  icons_->Append(valdo::ui::ImageStrip(LoadMaskedBitmap(kBitmapCategoryIcons, QColor(0, 128, 128), 14, 16), 16));
  control_->setImageList(icons_.get());
  ApplyEditSettings();
  cache_ = std::make_unique<CCacheStatuses>(services_);
  // Loaded before the columns are built, because SetupColumns compares status choices with the
  // finish and approve names held here.
  cache_->Load();

  // A cloned provider still points to the cache of the window it was cloned from. It must get this
  // window's own cache before rows are made, or they would depend on a cache that can go first.
  provider_->SetStatusCache(cache_.get());
  // Has to follow ApplyEditSettings, which installs a new paint manager; a font set earlier would
  // be lost with the old one.
  ApplyListFont();
  SetupColumns(provider_->GetAttributeList());
  QObject::connect(control_, &valdo::ui::ReportControl::columnWidthChanged, this,
                   [this](valdo::ui::ReportColumn* column) { OnColumnWidthChanged(column); });
  QObject::connect(control_, &valdo::ui::ReportControl::headerClicked, this, [](valdo::ui::ReportColumn* column) {
    if (auto* check = dynamic_cast<CListColumnCheckBox*>(column)) check->OnHeaderClick();
  });
  control_->setEnterAsDoubleClick(true);
  control_->viewport()->setAcceptDrops(true);
  control_->viewport()->installEventFilter(this);
  QObject::connect(control_, &valdo::ui::ReportControl::rowClicked, this,
                   [this](valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column, const QPoint&) {
                     OnClickList(record, column);
                   });
  QObject::connect(control_, &valdo::ui::ReportControl::rowDoubleClicked, this,
                   [this](valdo::ui::ReportRecord* record, valdo::ui::ReportColumn*, const QPoint& point) {
                     OnDblclkList(record, point);
                   });
  QObject::connect(control_, &valdo::ui::ReportControl::rowRightClicked, this,
                   [this](valdo::ui::ReportRecord* record, valdo::ui::ReportColumn*, const QPoint& point) {
                     // An open editor is closed first, so the edit is finished before a menu
                     // command changes or removes rows.
                     if (control_->isEditing()) control_->endEdit();
                     ShowMenu(MakeContextMenu(dynamic_cast<CListDorvaneRecord*>(record)),
                              control_->viewport()->mapToGlobal(point));
                   });
  QObject::connect(control_, &valdo::ui::ReportControl::headerRightClicked, this,
                   [this](valdo::ui::ReportColumn* column, const QPoint& globalPoint) {
                     ShowMenu(MakeHeaderMenu(column), globalPoint);
                   });
  QObject::connect(control_, &valdo::ui::ReportControl::keyReleased, this,
                   [this](int key, Qt::KeyboardModifiers modifiers) { OnKeyReleased(key, modifiers); });
  QObject::connect(control_, &valdo::ui::ReportControl::keyPressed, this, [this](int key, Qt::KeyboardModifiers modifiers) {
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier) && !control_->isEditing())
      if (auto* row = dynamic_cast<CListDorvaneRecord*>(control_->focusedRecord())) row->OpenProperties(this);
  });
  // A clone takes over the rows its source shows, with their order and checks, so what a filter
  // removed there stays out. A window without a source lets the provider's tree be walked instead.
  if (source)
    CopyRowsFromSource(*source);
  else
    ReloadRows();
}

CListRequirementDialog::~CListRequirementDialog() {
  // The editor works on a cell of a row, so it must close while the rows still exist.
  if (control_->isEditing()) control_->endEdit();
  // The rows borrow the provider's columns and the cache: they go first. The control paints
  // with the icons, which go before the child widgets would.
  control_->removeAllRecords();
  delete control_;
}

// --- settings and columns

void CListRequirementDialog::ApplyEditSettings() {
  // In the three-pane layout a double click is needed for editing whatever the option says.
  // threePane may be unset, in which case the option alone decides.
  doubleClickForEdit_ = services_.OptionIsTrue("ListDoubleClickForEdit") || (services_.threePane && services_.threePane());
  control_->setAllowEdit(true);
  control_->setEditOnClick(!doubleClickForEdit_);
  // The manager reads its word-break and centring options when it is built, so a new one is made
  // at each call. It starts without the list font; callers run ApplyListFont afterwards.
  control_->setPaintManager(std::make_unique<CListDorvanePaintManager>(*services_.session));
}

void CListRequirementDialog::ApplyListFont() {
  QFont font(QString::fromStdString(services_.Option("FontList")));
  const int size = std::atoi(services_.Option("FontListSize").c_str());
  // An empty or non-numeric size reads as 0 and leaves the font at its default size, since a point
  // size must be above zero.
  if (size > 0) font.setPointSize(size);
  if (auto* paint = control_->paintManager()) {
    paint->setTextFont(font);
    paint->setCaptionFont(font);
  }
  control_->populate();
}

void CListRequirementDialog::SetupColumns(CAttributeList* columns) {
  const bool autoSizing = !(services_.Option("ListColumnWidthAutoResize") == "false");
  control_->setAutoColumnSizing(autoSizing);
  control_->removeAllColumns();
  // Stored even when null. OnColumnWidthChanged and IsRequirementColumnSet test for null, and the
  // control has already lost its old columns by now.
  columns_ = columns;
  if (!columns) return;
  int offset = 0;
  // The check column takes index 0 and moves the attribute columns up by one: with it attribute 0
  // is column 1, without it column 0. Rows must place their cells by the same offset, which
  // FirstColumnItem tells.
  if (columns->IsRequirementList() && services_.OptionIsTrue("ListCheckBox")) {
    control_->addColumn(std::make_unique<CListColumnCheckBox>());
    offset = 1;
  }
  for (int i = 0; i < columns->GetCount(); ++i) {
    const CAttributeItem& attribute = *columns->GetAt(i);
    const int index = offset + i;
    // An icon column is a plain report column and not a CListRequirementReportColumn, so
    // OnColumnWidthChanged ignores it and its width is neither saved nor passed on.
    if (attribute.GetKind() == kKindIcon) {
      auto column = std::make_unique<valdo::ui::ReportColumn>(index, QString::fromStdString(attribute.GetCaption()),
                                                              SmallIconWidth() + 3, false);
      column->setHeaderIcon(kHeaderIconImage);
      column->setSortable(true);
      column->setVisible(true);
      control_->addColumn(std::move(column));
      continue;
    }
    auto column = std::make_unique<CListRequirementReportColumn>(services_, index, attribute, autoSizing);
    valdo::ui::ReportEditOptions& edit = column->editOptions();
    switch (attribute.GetKind()) {
      case kKindMemo:
        column->setWordWrap(true);
        edit.editor = valdo::ui::ReportEditOptions::Editor::Memo;
        break;
      case kKindChoice:
        edit.editor = valdo::ui::ReportEditOptions::Editor::Choice;
        for (const std::string& choice : attribute.GetChoices()) {
          // Finishing and approving have their own commands: a list cannot choose them.
          if (attribute.GetId() == kAttributeStatus &&
              (choice == cache_->m_strFinishStatus || choice == cache_->m_strApproveStatus))
            continue;
          edit.choices << QString::fromStdString(choice);
        }
        break;
      case kKindNumber:
        edit.editor = valdo::ui::ReportEditOptions::Editor::Digits;
        break;
      default:
        break;
    }
    // Going by their use here, a "marked" column is one that may be edited and an "enabled" one
    // may be sorted. Both are looked up by attribute id, not by position.
    if (!columns->IsColumnMarked(attribute.GetId())) column->setEditable(false);
    if (!columns->IsColumnEnabled(attribute.GetId())) column->setSortable(false);
    control_->addColumn(std::move(column));
  }
}

void CListRequirementDialog::OnColumnWidthChanged(valdo::ui::ReportColumn* column) {
  TraceLog("CListDialog::OnReportColumnWidthChanged\n");
  bool passOn = services_.OptionIsTrue("ListColumnWidthChangeApplyOtherList");
  if (!passOn) TraceLog("CListDialog::OnReportColumnWidthChanged ListColumnWidthChangeApplyOtherList is false");
  const bool shift = shiftDown_ ? shiftDown_() : (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
  if (shift) {
    // Shift turns the option round for this one change: with the option on, a Shift drag stays in
    // this list, and with it off, a Shift drag reaches the other lists too. Saving the width does
    // not depend on it.
    passOn = !passOn;
    TraceLog("CListDialog::OnReportColumnWidthChanged shift");
  }
  const bool save = services_.Option("ListColumnWidthAutoResize") == "false";
  if (!save) TraceLog("CListDialog::OnReportColumnWidthChanged ListColumnWidthAutoResize is true");
  auto* listColumn = dynamic_cast<CListRequirementReportColumn*>(column);
  if (!listColumn || !columns_) return;
  CAttributeItem* attribute = columns_->GetAttrByID(listColumn->GetAttributeId());
  if (!attribute) return;
  TraceLog("CListDialog::OnReportColumnWidthChanged %x %x %x", column->autoSize() ? 1u : 0u, save ? 1u : 0u,
           passOn ? 1u : 0u);
  // Widths are saved just when automatic sizing is switched off, as otherwise the control works
  // them out itself. SetupColumns tests the same option text, and the two tests must agree.
  if (save) attribute->SaveWidth(column->width());
  if (passOn && services_.broadcast) {
    CDorvaneHint hint;
    hint.SetValue(attribute->GetId());
    hint.SetParam(column->width());
    services_.broadcast(this, hint::kColumnWidth, hint);
  }
}

bool CListRequirementDialog::IsRequirementColumnSet() const { return columns_ && columns_->IsRequirementList(); }

bool CListRequirementDialog::HasAttributeColumn(int32_t attribute) const {
  return control_->findColumn(QString::number(attribute)) != nullptr;
}

// --- rows and their indexes

void CListRequirementDialog::Index(CListDorvaneRecord* row) {
  // One handle can have several rows, so both maps hold vectors in the order of adding. A row
  // without a requirement has id 0 and is left out of the second map, and Unindex mirrors that
  // test.
  byElement_[row->GetElementId()].push_back(row);
  if (row->GetRequirementId()) byRequirement_[row->GetRequirementId()].push_back(row);
}

void CListRequirementDialog::Unindex(CListDorvaneRecord* row) {
  Erase(byElement_, row->GetElementId(), row);
  if (row->GetRequirementId()) Erase(byRequirement_, row->GetRequirementId(), row);
}

// The order is fixed: unchecking comes first so that the check column hears of it, then the maps
// drop the row while its ids can still be read, and the control lets go of it last. The row must
// not be used afterwards. shown_ is left to the caller, because which handle to forget depends on
// the case.
void CListRequirementDialog::RemoveRow(CListDorvaneRecord* row) {
  SetChecked(*row, false);
  Unindex(row);
  control_->removeRecord(row);
}

CListDorvaneRecord* CListRequirementDialog::FirstByElement(int32_t handle) const {
  auto it = byElement_.find(handle);
  return it == byElement_.end() ? nullptr : it->second.front();
}

CListDorvaneRecord* CListRequirementDialog::FirstByRequirement(int32_t handle) const {
  auto it = byRequirement_.find(handle);
  return it == byRequirement_.end() ? nullptr : it->second.front();
}

CListColumnCheckBox* CListRequirementDialog::CheckColumn() const { return CListColumnCheckBox::Find(*control_); }

bool CListRequirementDialog::IsChecked(CListDorvaneRecord& row) const {
  // A row whose first column item is 0 has no check cell, and its cell 0 belongs to an attribute.
  // Such a row counts as unchecked, as does a row in a list without the check column.
  if (!CheckColumn() || row.FirstColumnItem() == 0) return false;
  auto* cell = dynamic_cast<CListRecordItemCheckBox*>(row.item(0));
  return cell && cell->isChecked();
}

void CListRequirementDialog::SetChecked(CListDorvaneRecord& row, bool checked) {
  if (!CheckColumn() || row.FirstColumnItem() == 0) return;
  if (auto* cell = dynamic_cast<CListRecordItemCheckBox*>(row.item(0))) cell->SetCheckedNotify(*control_, checked);
}

void CListRequirementDialog::UpdateHeaderIcon() {
  if (auto* check = CheckColumn()) check->UpdateHeaderIcon();
}

RecordClass CListRequirementDialog::RowClass() const { return provider_->GetRecordClass(); }

bool CListRequirementDialog::AddRows(RecordArray rows) {
  control_->beginUpdate();
  for (auto& row : rows) {
    CListDorvaneRecord* added = row.get();
    control_->addRecord(std::move(row));
    Index(added);
    shown_.insert(added->GetElementId());
    // A reference row also marks its requirement as shown. shown_ can therefore hold a handle for
    // which FirstByElement finds no row, and users of the set have to allow for that.
    if (tessaly::ObjectTypeOf(added->GetElementId()) == tessaly::TypeReference) shown_.insert(added->GetRequirementId());
  }
  control_->endUpdate();
  return true;
}

void CListRequirementDialog::ReloadRows() {
  control_->removeAllRecords();
  // The maps hold plain pointers to rows the control has just dropped, so they must be emptied
  // before something looks a row up. shown_ is emptied too, or the handles would still count as
  // present.
  byElement_.clear();
  byRequirement_.clear();
  shown_.clear();
  ListFill fill = ListFiller(*provider_).Fill();
  AddRows(std::move(fill.rows));
  // The walk reports handles of its own besides those AddRows derives from the rows; both go into
  // the set that later updates consult.
  shown_.insert(fill.shown.begin(), fill.shown.end());
  if (fill.requirementMissing) ShowMissing();
  if (const int32_t sort = provider_->GetSortAttribute())
    if (auto* column = control_->findColumn(QString::number(sort))) control_->setSortColumn(column, false);
  control_->populate();
  // The new rows come unchecked; a count kept from the old ones would offer what is not there.
  if (auto* check = CheckColumn()) check->Recount();
}

bool CListRequirementDialog::AddRequirementRows(tessaly::_Requirement& requirement) {
  // In a requirement list the handle itself guards against a second row. Other lists skip this
  // test, since shown_ holds the elements of their rows and one requirement may give several.
  if (provider_->IsRequirementList() && !shown_.insert(requirement.get_TLAID()).second) return false;
  RecordsOrNone rows = provider_->CreateRequirementRecords(requirement);
  // No array means the rows could not be had and the user is told. An empty array is a normal
  // answer: nothing is added and the result is still true.
  if (!rows) {
    ShowMissing();
    return false;
  }
  return AddRows(std::move(*rows));
}

bool CListRequirementDialog::AddPackageRows(tessaly::_Package& package) {
  if (provider_->IsRequirementList()) return false;
  if (!shown_.insert(package.get_TLAID()).second) return false;
  RecordsOrNone rows = provider_->CreatePackageRecords(package);
  if (!rows) {
    ShowMissing();
    return false;
  }
  return AddRows(std::move(*rows));
}

CListDorvaneRecord* CListRequirementDialog::AddRowById(int32_t handle) {
  // An element already shown gives null without a message, while one whose row cannot be made
  // gives null with one. The handle is marked as shown after the row exists, so a failure does not
  // block a later try. The returned pointer is borrowed; the control owns the row.
  if (shown_.count(handle)) return nullptr;
  std::unique_ptr<CListDorvaneRecord> row = provider_->CreateRecordById(handle);
  if (!row) {
    ShowMissing();
    return nullptr;
  }
  shown_.insert(handle);
  CListDorvaneRecord* added = row.get();
  control_->addRecord(std::move(row));
  Index(added);
  return added;
}

// Adds rows for a new or changed element if it belongs here, by three paths. A requirement goes
// into requirement lists within the target and must pass an earlier filter, a package is put to
// the provider's target test, and other elements are added by handle if the provider contains
// them. UpdateItem also comes here for handles not yet shown.
void CListRequirementDialog::OnElementCreated(int32_t handle) {
  auto element = services_.data->GetElementByTLAID(handle);
  if (IsRequirementHandle(handle)) {
    if (!provider_->IsRequirementList()) return;
    auto requirement = element.As<tessaly::_Requirement>();
    if (!requirement || !provider_->IsRequirementInTarget(*requirement)) return;
    // Once filtered, a new requirement joins only when it passes the one filter that ran.
    if (filterCount_ >= 2) return;
    if (filterCount_ == 1) {
      CSearchDialog* filter = dynamic_cast<CSearchDialog*>(filter_.get());
      if (!filter) {
        // The filter that ran is no longer at hand, for example after ReleaseFilterDialog, so a
        // new requirement cannot be tested. A count of 2 makes this and later new requirements
        // stay out.
        filterCount_ = 2;
        return;
      }
      if (!filter->MatchRequirement(requirement)) return;
    }
    AddRequirementRows(*requirement);
    control_->populate();
    UpdateHeaderIcon();
    return;
  }
  if (tessaly::ObjectTypeOf(handle) == tessaly::TypePackage) {
    auto package = element.As<tessaly::_Package>();
    if (package && provider_->IsPackageInTarget(*package)) {
      AddPackageRows(*package);
      control_->populate();
    }
    return;
  }
  if (provider_->ContainsElement(handle) && AddRowById(handle)) control_->populate();
}

void CListRequirementDialog::UpdateItem(int32_t handle) {
  // An element without a row may belong to the list since its change, so it is treated like a new
  // one. This is how an edited requirement enters a list whose conditions it now meets.
  if (!shown_.count(handle)) {
    OnElementCreated(handle);
    return;
  }
  CListDorvaneRecord* row = FirstByElement(handle);
  if (!row) {
    TraceLog("CListRequirementDialog::UpdateItem ERROR NotFound");
    return;
  }
  // Membership is asked again on each update, in the way that fits the row: a requirement or
  // package row asks with its object, other rows with the handle. A package row that has lost its
  // package counts as outside.
  bool inList;
  if (auto* requirementRow = dynamic_cast<CListRequirementRecord*>(row))
    inList = provider_->IsRequirementInTarget(requirementRow->Requirement());
  else if (auto* packageRow = dynamic_cast<CListPackageRecord*>(row))
    inList = packageRow->GetPackage() && provider_->IsPackageInTarget(*packageRow->GetPackage());
  else
    inList = provider_->ContainsElement(handle);
  // The open editor may belong to the row that is about to be rebuilt or removed, so it is closed
  // before either happens.
  if (control_->isEditing()) control_->endEdit();
  if (inList) {
    row->Refresh();
    control_->updateRecord(row);
    UpdateHeaderIcon();
    return;
  }
  RemoveRow(row);
  // Forgetting the handle lets a later update bring the element back through OnElementCreated;
  // left in the set, it would be taken for a shown element with no row.
  shown_.erase(handle);
  UpdateHeaderIcon();
  control_->populate();
}

// Looks for a row of the element itself first and falls back to the first row under that
// requirement. Finding none is normal, as deletions are announced to lists that do not show the
// element.
void CListRequirementDialog::RemoveRowsOf(int32_t handle) {
  CListDorvaneRecord* row = FirstByElement(handle);
  if (!row && IsRequirementHandle(handle)) row = FirstByRequirement(handle);
  if (row) {
    RemoveRow(row);
    shown_.erase(handle);
  }
  // The row leaves the view at once and the order of the others stays: no populate, which
  // would sort and lay out every row again for each element of a deleted subtree.
  UpdateHeaderIcon();
}

void CListRequirementDialog::RemoveItemRowsOfRequirement(int32_t handle) {
  // While the provider still contains the requirement, its item rows stay and are left to the
  // updates of the items themselves.
  if (provider_->ContainsElement(handle)) return;
  auto it = byRequirement_.find(handle);
  if (it != byRequirement_.end()) {
    // Works on a copy, because RemoveRow takes rows out of the stored vector and erases the map
    // entry with the last one. The element id is likewise read before the row goes.
    std::vector<CListDorvaneRecord*> rows = it->second;
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
      shown_.erase((*r)->GetElementId());
      RemoveRow(*r);
    }
  }
  UpdateHeaderIcon();
  control_->populate();
}

// Brings a requirement's rows in line with the items it has now. With rows for 1 and 2 and items 2
// and 3, row 2 gets new cells, row 1 is removed and a row for 3 is added. If the provider no
// longer contains the requirement, the set of items stays empty and its rows all go.
void CListRequirementDialog::RefreshUmlItemRows(int32_t handle) {
  if (!IsRequirementHandle(handle)) return;
  std::unordered_set<int32_t> fresh;
  if (provider_->ContainsElement(handle)) {
    if (auto requirement = services_.data->GetElementByTLAID(handle).As<tessaly::_Requirement>())
      if (RecordsOrNone rows = provider_->CreateRequirementRecords(*requirement))
        for (const auto& row : *rows) fresh.insert(row->GetElementId());
  }
  auto it = byRequirement_.find(handle);
  if (it != byRequirement_.end()) {
    std::vector<CListDorvaneRecord*> rows = it->second;
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
      const int32_t element = (*r)->GetElementId();
      // erase returns 1 if the element was in the set, so this both tests for it and strikes it
      // off. What is left after the loop has no row yet.
      if (fresh.erase(element)) {
        (*r)->CreateItems();
        control_->updateRecord(*r);
      } else {
        shown_.erase(element);
        RemoveRow(*r);
      }
    }
  }
  for (int32_t element : fresh) AddRowById(element);
  control_->populate();
}

void CListRequirementDialog::RemoveRelationRow(int32_t first, int32_t second) {
  for (auto* candidates : {&byRequirement_}) {
    for (int32_t key : {first, second}) {
      auto it = candidates->find(key);
      if (it == candidates->end()) continue;
      for (CListDorvaneRecord* row : it->second) {
        auto* relation = dynamic_cast<CListRelationRecord*>(row);
        if (relation && relation->IsRelationOf(first, second)) {
          // The method returns right after this, because RemoveRow changes the vector this loop is
          // walking.
          RemoveRow(row);
          control_->populate();
          UpdateHeaderIcon();
          return;
        }
      }
    }
  }
  // A relation row indexed under neither requirement: look through all of them.
  for (int i = 0; i < control_->recordCount(); ++i) {
    auto* relation = dynamic_cast<CListRelationRecord*>(control_->record(i));
    if (relation && relation->IsRelationOf(first, second)) {
      RemoveRow(relation);
      break;
    }
  }
  control_->populate();
  UpdateHeaderIcon();
}

void CListRequirementDialog::RefreshAllRows() {
  // Options come first, so the cells are rebuilt from the new settings. The set of rows stays as
  // it is: this suits changes in how values look, and ReloadRows those in which elements belong.
  provider_->LoadOptions();
  if (control_->isEditing()) control_->endEdit();
  for (int i = 0; i < control_->recordCount(); ++i)
    if (auto* row = dynamic_cast<CListDorvaneRecord*>(control_->record(i))) row->CreateItems();
  control_->populate();
  if (auto* check = CheckColumn()) check->Recount();
}

void CListRequirementDialog::SetCheckById(int32_t handle, bool checked) {
  if (CListDorvaneRecord* row = FirstByRequirement(handle)) SetChecked(*row, checked);
  control_->redraw();
}

// Three answers: 1 for checked, 0 for unchecked and -1 when the requirement has no row here. The
// caller needs -1 to tell a missing row from an unchecked one.
int CListRequirementDialog::IsCheckedById(int32_t handle) const {
  CListDorvaneRecord* row = FirstByRequirement(handle);
  return row ? (IsChecked(*row) ? 1 : 0) : -1;
}

void CListRequirementDialog::SelectRequirementRow(int32_t handle) {
  if (!IsRequirementHandle(handle) || !provider_->IsRequirementList()) return;
  if (CListDorvaneRecord* row = FirstByRequirement(handle)) control_->setFocusedRecord(row);
}

// --- updates

void CListRequirementDialog::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  // The meaning of the two numbers depends on the kind: for a column width they are the attribute
  // and the width, for a relation its two ends. Without a hint both are 0.
  const int32_t value = hint ? hint->GetValue() : 0;
  const int32_t param = hint ? hint->GetParam() : 0;
  const RecordClass rows = RowClass();
  switch (kind) {
    case hint::kColumnWidth:
      if (auto* column = control_->findColumn(QString::number(value))) column->setWidth(param);
      break;
    case hint::kElementChanged:
      OnElementCreated(value);
      break;
    case hint::kElementDeleted:
    case hint::kElementTrashed:
      RemoveRowsOf(value);
      // Besides the row that goes, the requirement named by the second number is brought up to
      // date, if there is one.
      if (provider_->IsRequirementList() && IsRequirementHandle(param)) UpdateItem(param);
      break;
    case hint::kSelectElement:
    case hint::kSelectFromOutside:
      SelectRequirementRow(value);
      break;
    case hint::kRefreshElement:
      // Three ways to refresh: a UML item list compares its rows with the current items, a
      // requirement log list ignores the change, and the others update single rows. Among those,
      // an item list first drops the rows of a requirement that has left it, so that UpdateItem
      // does not work on stale ones.
      if (rows == RecordClass::UMLItem) {
        RefreshUmlItemRows(value);
      } else if (rows != RecordClass::RequirementLog) {
        if (!provider_->IsRequirementList() && IsRequirementHandle(value)) RemoveItemRowsOfRequirement(value);
        if (provider_->IsRequirementList() && IsRequirementHandle(param)) UpdateItem(param);
        UpdateItem(value);
      }
      break;
    case hint::kRelationDeleted:
      // A relation list loses the row of that relation, and a relationship trace loses a row for
      // both ends. In other lists the two elements still exist and just look different, so the
      // case falls through and refreshes them as for an added relation.
      if (rows == RecordClass::Relation) {
        RemoveRelationRow(value, param);
        break;
      }
      if (provider_->IsRelationship()) {
        RemoveRowsOf(value);
        RemoveRowsOf(param);
        break;
      }
      [[fallthrough]];
    case hint::kRelationAdded:
      UpdateItem(value);
      UpdateItem(param);
      break;
    case hint::kMembersChanged:
      // A list of members is filled anew, since its set of rows may differ. Other lists keep their
      // rows and rebuild the cells if they show one of the two member columns, which saves work
      // for the rest.
      if (rows == RecordClass::Member)
        ReloadRows();
      else if (HasAttributeColumn(kAttributeAssignedMember) || HasAttributeColumn(kAttributeAssignedMemberRole))
        RefreshAllRows();
      break;
    case hint::kCheckRow:
      SetCheckById(value, true);
      break;
    case hint::kUncheckRow:
      SetCheckById(value, false);
      break;
    case hint::kAskRowCheck:
      // The answer goes back through the hint: the sender passes the address of an int, and a list
      // without the requirement's row writes -1 there.
      if (hint && hint->GetData()) *static_cast<int*>(hint->GetData()) = IsCheckedById(value);
      break;
    case hint::kRowsImported:
      ReloadRows();
      break;
    case hint::kOptionsChanged:
      OnOptionsChanged(value, hint);
      break;
    default:
      break;
  }
}

void CListRequirementDialog::OnOptionsChanged(int group, CDorvaneHint* hint) {
  if (control_->isEditing()) control_->endEdit();
  auto rebuild = [this] {
    // The steps depend on each other. The cache comes before the columns, which compare choices
    // with its status names; the edit settings come before the font, as they replace the paint
    // manager that carries it; the attributes are copied before columns are made from them, and
    // the cells come last because they must match the columns.
    cache_->Load();
    ApplyEditSettings();
    ApplyListFont();
    provider_->MakeAttributeList();
    SetupColumns(provider_->GetAttributeList());
    RefreshAllRows();
  };
  switch (group) {
    case 1:
      cache_->Load();
      for (int i = 0; i < control_->recordCount(); ++i)
        if (auto* row = dynamic_cast<CListDorvaneRecord*>(control_->record(i))) row->RefreshStatus();
      control_->redraw();
      break;
    case 18:
      // The new key has to be stored before the rebuild, where MakeAttributeList picks the column
      // set by it. Without data the present key is kept.
      if (hint && hint->GetData()) provider_->SetColumnSetKey(*static_cast<const std::string*>(hint->GetData()));
      rebuild();
      break;
    case 2: case 3: case 4: case 5: case 6: case 11: case 16:
      rebuild();
      break;
    case 9: case 19:
      RefreshAllRows();
      break;
    case 10:
      cache_->Load();
      RefreshAllRows();
      break;
    case 14:
      ApplyListFont();
      break;
    case 17:
      // Reads the colours into the present paint manager, so its fonts stay and a redraw is
      // enough.
      if (auto* paint = dynamic_cast<CListDorvanePaintManager*>(control_->paintManager())) paint->RefreshSelectionColours();
      control_->redraw();
      break;
    default:
      break;
  }
}

// --- filter, find, selection and checks

CSearchDialog* CListRequirementDialog::SearchDialog() { return dynamic_cast<CSearchDialog*>(GetFilterDialog()); }

ListFilterDialog* CListRequirementDialog::GetFilterDialog() {
  // Made at first use and kept, so the same dialog serves the filter, the checking of matching
  // rows and later new requirements. It stays null for a kind without a dialog.
  if (!filter_) filter_ = provider_->CreateSearchDialog();
  return filter_.get();
}

void CListRequirementDialog::SetFilterDialog(std::unique_ptr<ListFilterDialog> dialog) { filter_ = std::move(dialog); }

std::unique_ptr<ListFilterDialog> CListRequirementDialog::ReleaseFilterDialog() { return std::move(filter_); }

void CListRequirementDialog::ApplyFilter() {
  CSearchDialog* filter = SearchDialog();
  if (!filter) return;
  valdo::ui::ReportColumn* check = CheckColumn();
  // Counts down because a removal moves the later records forward; counting up would skip the
  // record after each removed one.
  for (int i = control_->recordCount() - 1; i >= 0; --i) {
    auto* row = dynamic_cast<CListDorvaneRecord*>(control_->record(i));
    if (!row || filter->MatchRecord(row, check)) continue;
    // In a requirement list the handle is forgotten, so a later update can test the requirement
    // again and let it back in. In other lists the element stays in shown_, and UpdateItem then
    // finds no row and does nothing, so a filtered item does not return by an update.
    if (provider_->IsRequirementList()) shown_.erase(row->GetRequirementId());
    RemoveRow(row);
  }
  control_->populate();
  UpdateHeaderIcon();
  // OnElementCreated reads this count: after one run a new requirement is tested against the
  // filter, after two or more none is added, because one dialog cannot stand for several past
  // filters.
  ++filterCount_;
}

void CListRequirementDialog::CheckMatchingRows() {
  CSearchDialog* filter = SearchDialog();
  if (!filter) return;
  valdo::ui::ReportColumn* check = CheckColumn();
  for (int i = control_->recordCount() - 1; i >= 0; --i) {
    auto* row = dynamic_cast<CListDorvaneRecord*>(control_->record(i));
    // Rows that do not match keep the check they have, so several searches add up.
    if (row && filter->MatchRecord(row, check)) SetChecked(*row, true);
  }
  control_->populate();
  UpdateHeaderIcon();
}

std::unique_ptr<CListRequirementDialog> CListRequirementDialog::CloneWindow() {
  // The rows are copied by requirement handle, which stands for a single row just in a requirement
  // list; other kinds get no copy. The constructor already copies the rows, before the handlers
  // below are set.
  if (!provider_->IsRequirementList()) return nullptr;
  auto copy = std::make_unique<CListRequirementDialog>(provider_->Clone(), parentWidget(), this);
  copy->statusText_ = statusText_;
  copy->shiftDown_ = shiftDown_;
  copy->SetCommandHooks(hooks_);
  return copy;
}

void CListRequirementDialog::CopyRowsFromSource(CListRequirementDialog& source) {
  const bool checks = source.CheckColumn() && CheckColumn();
  // Goes by the displayed rows and not the records, so the copy is built in the order the user
  // sees.
  for (int i = 0; i < source.control_->rowCount(); ++i) {
    auto* from = dynamic_cast<CListDorvaneRecord*>(source.control_->row(i));
    if (!from) continue;
    CListDorvaneRecord* row = AddRowById(from->GetRequirementId());
    // Checks are carried over if both windows have a check column. The row is null when the handle
    // is already in the copy or its row could not be made.
    if (row && checks) SetChecked(*row, source.IsChecked(*from));
  }
  control_->populate();
  UpdateHeaderIcon();
}

void CListRequirementDialog::Find(ListFindDialog& dialog) {
  if (auto* search = dynamic_cast<CSearchDialog*>(&dialog)) FindNext(*search);
}

bool CListRequirementDialog::FindNext(CSearchDialog& dialog) {
  SetStatus("");
  if (!provider_->IsRequirementList() || control_->rowCount() == 0) return false;
  const int step = dialog.IsSearchUpward() ? -1 : 1;
  // From the focused row, which is not tested again; with none, every row from the end the
  // search starts at.
  valdo::ui::ReportRecord* focused = control_->focusedRecord();
  // With 10 rows and row 4 focused, a search down starts at 5 and a search up at 3; with no focus
  // they start at 0 and 9. There is no wrap-around, so with the last row focused a search down
  // ends at once as not found.
  const int start = focused ? focused->rowIndex() + step : (step > 0 ? 0 : control_->rowCount() - 1);
  valdo::ui::ReportColumn* check = CheckColumn();
  for (int i = start; i >= 0 && i < control_->rowCount(); i += step) {
    valdo::ui::ReportRecord* row = control_->row(i);
    if (!dialog.MatchRecord(row, check)) continue;
    control_->setFocusedRecord(row);
    control_->scrollTo(control_->model()->index(i, 0));
    SetStatus(ResourceString(kStringFound));
    return true;
  }
  SetStatus(ResourceString(kStringNotFound));
  return false;
}

void CListRequirementDialog::SetStatus(const std::string& text) {
  if (statusText_) statusText_(text);
}

// Walks from the first selected row, which is not itself a candidate, and returns the first
// requirement that fits. With finishedOnly, rows of another type and unfinished requirements are
// passed over. The result is 0 with no selection, at the end of the list or outside a requirement
// list.
int32_t CListRequirementDialog::GetAdjacentRequirementId(bool backward, bool finishedOnly) const {
  if (!provider_->IsRequirementList()) return 0;
  std::vector<valdo::ui::ReportRecord*> selected = control_->selectedRecords();
  if (selected.empty()) return 0;
  const int start = selected.front()->rowIndex();
  const int step = backward ? -1 : 1;
  for (int i = start + step; i >= 0 && i < control_->rowCount(); i += step) {
    auto* row = dynamic_cast<CListDorvaneRecord*>(control_->row(i));
    if (!row) continue;
    if (finishedOnly) {
      auto* requirementRow = dynamic_cast<CListRequirementRecord*>(row);
      if (!requirementRow || !requirementRow->Requirement().get_IsFinished()) continue;
    }
    return row->GetRequirementId();
  }
  return 0;
}

CListDorvaneRecord* CListRequirementDialog::GetSelectedRow() const {
  std::vector<valdo::ui::ReportRecord*> selected = control_->selectedRecords();
  // Several selected rows give null just like none, so the commands that work on one row do not
  // pick one at random. The id getters turn this into 0.
  return selected.size() == 1 ? dynamic_cast<CListDorvaneRecord*>(selected.front()) : nullptr;
}

int32_t CListRequirementDialog::GetSelectedElementId() const {
  CListDorvaneRecord* row = GetSelectedRow();
  return row ? row->GetElementId() : 0;
}

int32_t CListRequirementDialog::GetSelectedRequirementId() const {
  CListDorvaneRecord* row = GetSelectedRow();
  return row ? row->GetRequirementId() : 0;
}

int32_t CListRequirementDialog::GetSelectedListRequirementId() const {
  return provider_->IsRequirementList() ? GetSelectedRequirementId() : 0;
}

std::vector<int32_t> CListRequirementDialog::GetSelectedIds() const {
  std::vector<int32_t> ids;
  for (valdo::ui::ReportRecord* record : control_->selectedRecords())
    if (auto* row = dynamic_cast<CListDorvaneRecord*>(record)) ids.push_back(row->GetElementId());
  return ids;
}

std::vector<CListDorvaneRecord*> CListRequirementDialog::GetCheckedRows() const {
  std::vector<CListDorvaneRecord*> rows;
  for (int i = 0; i < control_->recordCount(); ++i)
    if (auto* row = dynamic_cast<CListDorvaneRecord*>(control_->record(i)); row && IsChecked(*row)) rows.push_back(row);
  return rows;
}

std::optional<std::vector<int32_t>> CListRequirementDialog::GetCheckedRequirementIds() const {
  std::vector<CListDorvaneRecord*> rows = GetCheckedRows();
  // Nothing checked is reported as no value, so a caller does not have to tell an empty vector
  // apart.
  if (rows.empty()) return std::nullopt;
  std::vector<int32_t> ids;
  for (CListDorvaneRecord* row : rows) ids.push_back(row->GetRequirementId());
  return ids;
}

// --- commands

void CListRequirementDialog::Broadcast(int kind, int32_t value, int32_t param) {
  if (!services_.broadcast) return;
  CDorvaneHint hint;
  hint.SetValue(value);
  hint.SetParam(param);
  services_.broadcast(nullptr, kind, hint);
}

// True means the command belongs to this list, even if there was nothing to act on: a check
// command in a list without check boxes is accepted and does nothing. Ids not listed here go on to
// OnFrameCommand, whose answer is returned.
bool CListRequirementDialog::OnCommand(uint32_t commandId) {
  CListColumnCheckBox* check = CheckColumn();
  switch (commandId) {
    case kCommandDelete:
      if (hooks_.deleteItems) hooks_.deleteItems(GetSelectedElementId(), 0);
      return true;
    case kCommandLocate:
      if (CListDorvaneRecord* row = GetSelectedRow(); row && row->GetLocateId() && services_.broadcast) {
        CDorvaneHint hint;
        hint.SetValue(static_cast<int32_t>(hint::kLocateInProjectTree));
        hint.SetParam(row->GetLocateId());
        services_.broadcast(this, hint::kFrameCommand, hint);
      }
      return true;
    case kCommandDeleteRelationship:
      DeleteRelationship();
      return true;
    case kCommandCheckedAttributes:
      EditCheckedAttributes();
      return true;
    case kCommandCheckedCategory:
      ChangeCheckedCategory();
      return true;
    case kCommandCheckedDelete:
      DeleteChecked();
      return true;
    case kCommandCheckAll:
    case kCommandClearAll:
    case kCommandInvert:
    case kCommandCheckEditable:
      if (!check) return true;
      if (commandId == kCommandCheckAll) check->CheckAll();
      if (commandId == kCommandClearAll) check->ClearAll();
      if (commandId == kCommandInvert) check->InvertAll();
      if (commandId == kCommandCheckEditable) check->CheckEditable();
      control_->redraw();
      return true;
    case kCommandSortAsNumber:
      SortIdColumn(kSortAsNumber);
      return true;
    case kCommandSortAsString:
      SortIdColumn(kSortAsString);
      return true;
    default:
      return OnFrameCommand(commandId);
  }
}

void CListRequirementDialog::SortIdColumn(int32_t mode) {
  auto* id = dynamic_cast<CListRequirementReportColumn*>(control_->findColumn(QString::number(kAttributeId)));
  if (!id) return;
  id->SetSortMode(mode);
  // Setting the same sort column again, in its present direction, makes the new mode take effect.
  // If the list is sorted by another column, the mode is just remembered and the order stays.
  if (control_->sortColumn() == id) control_->setSortColumn(id, control_->sortAscending());
  control_->populate();
}

void CListRequirementDialog::DeleteRelationship() {
  CListDorvaneRecord* row = GetSelectedRow();
  if (!row) return;
  if (!services_.OptionIsTrue("CanDelete")) {
    ShowMessageBox(ResourceString(kStringCannotDelete));
    return;
  }
  std::unique_ptr<CRelationDeleteDialog> dialog;
  // A relation row gives the dialog both ends, a requirement row one end and null for the other.
  // Other rows get no dialog, so nothing is deleted. The broadcast is sent after a result of 1
  // alone, with the two ends as the dialog reports them.
  if (auto* relation = dynamic_cast<CListRelationRecord*>(row))
    dialog = std::make_unique<CRelationDeleteDialog>(*services_.session, relation->GetListed(), relation->GetRelated(), this);
  else if (auto* requirement = dynamic_cast<CListRequirementRecord*>(row))
    dialog = std::make_unique<CRelationDeleteDialog>(*services_.session, requirement->GetRequirement(), nullptr, this);
  if (dialog && dialog->DeleteRelation() == 1)
    Broadcast(hint::kRelationDeleted, dialog->GetSourceID(), dialog->GetTargetID());
}

void CListRequirementDialog::EditCheckedAttributes() {
  std::vector<CListDorvaneRecord*> rows = GetCheckedRows();
  if (rows.empty()) {
    ShowMessageBox(ResourceString(kStringNoChecked));
    return;
  }
  // One uneditable row stops the whole command before the dialog opens, so the attributes are not
  // set on part of the checked rows.
  for (CListDorvaneRecord* row : rows)
    if (!row->isEditable()) {
      ShowMessageBox(ResourceString(kStringUneditable));
      return;
    }
  std::vector<int32_t> ids;
  for (CListDorvaneRecord* row : rows) ids.push_back(row->GetRequirementId());
  if (hooks_.editAttributes) hooks_.editAttributes(ids);
}

void CListRequirementDialog::ChangeCheckedCategory() {
  std::vector<CListDorvaneRecord*> rows = GetCheckedRows();
  if (rows.empty()) {
    ShowMessageBox(ResourceString(kStringNoChecked));
    return;
  }
  // The requirements are collected before the first write. The refresh sent after a write can take
  // rows out of this list, so the loop below works on these pointers and no longer touches the
  // rows.
  std::vector<valdo::com::ComPtr<tessaly::_Requirement>> requirements;
  for (CListDorvaneRecord* row : rows) {
    auto requirement = services_.data->GetElementByTLAID(row->GetRequirementId()).As<tessaly::_Requirement>();
    // Refuses the whole command if one row is not editable, has no requirement behind it or stands
    // for a change. Nothing has been written at this point.
    if (!row->isEditable() || !requirement || requirement->get_IsChange()) {
      ShowMessageBox(ResourceString(kStringUneditable));
      return;
    }
    requirements.push_back(requirement);
  }
  // Where locking is required, status 2 is the one that lets the command go on. This is tested for
  // the full set before the user is asked for a category.
  if (services_.data->m_bRequireLock)
    for (auto& requirement : requirements)
      if (requirement->GetSecurityLockStatus() != 2) {
        ShowMessageBox(ResourceString(kStringLockedByOthers));
        return;
      }
  if (!hooks_.chooseCategory) return;
  std::optional<std::string> category =
      hooks_.chooseCategory("", FormatText(ResourceString(kStringChangeCategories).c_str(), static_cast<int>(rows.size())));
  if (!category) return;
  const bool byCategory = NumbersByCategory(*services_.data);
  CProgressWindow progress(window(), QStringLiteral("Change Category"), static_cast<int>(requirements.size()));
  for (auto& requirement : requirements) {
    // A requirement whose category is unchanged causes neither message nor update. A failed write
    // is reported and the loop goes on with the next one; the refresh is sent even then, so the
    // lists show what the requirement now holds.
    const CategoryStore stored = StoreRequirementCategory(*requirement, *category, byCategory);
    if (stored != CategoryStore::Unchanged) {
      if (stored == CategoryStore::Failed)
        ShowMessageBox(FormatText(ResourceString(kStringWriteError).c_str(),
                                  (requirement->get_Name() + " " + requirement->GetLastError()).c_str()));
      Broadcast(hint::kRefreshElement, requirement->get_TLAID());
    }
    progress.Step();
  }
}

void CListRequirementDialog::DeleteChecked() {
  if (!services_.OptionIsTrue("CanDelete") || services_.OptionIsTrue("NotDeleteRequirement")) {
    ShowMessageBox(ResourceString(kStringCannotDelete));
    return;
  }
  std::vector<CListDorvaneRecord*> rows = GetCheckedRows();
  if (rows.empty()) {
    ShowMessageBox(ResourceString(kStringNoChecked));
    return;
  }
  auto first = services_.data->GetElementByTLAID(rows.front()->GetRequirementId()).As<tessaly::_Requirement>();
  if (!first) {
    ShowMissing();
    return;
  }
  if (first->IsInTrash()) {
    ShowMessageBox(ResourceString(kStringInTrash));
    return;
  }
  // The handles first: each deletion's updates take rows out of this list.
  std::vector<int32_t> ids;
  for (CListDorvaneRecord* row : rows) ids.push_back(row->GetRequirementId());
  if (!hooks_.deleteItems) return;
  // The modes of a series of deletes: each asked, all after "Yes to All", cancelled.
  constexpr int kSeries = 1, kAll = 2, kCancelled = 3;
  const bool asks = services_.OptionIsTrue("ConfirmDelete");
  // Once no question comes between the deletes, the rest count on a window over the frame (a
  // delete may close this page).
  std::unique_ptr<CProgressWindow> progress;
  int mode = kSeries;
  for (size_t i = 0; i < ids.size(); ++i) {
    // The window appears before the first delete if no question is asked, or else after the answer
    // "Yes to All". With 5 rows and that answer at the second, it is made before the third delete
    // and then shows 3 of 5 done.
    if (!progress && (!asks || mode == kAll))
      progress = std::make_unique<CProgressWindow>(window(), QStringLiteral("Delete"), static_cast<int>(ids.size()));
    // The returned mode is handed to the next delete, which is how one "Yes to All" reaches the
    // rest of the series.
    mode = hooks_.deleteItems(ids[i], mode);
    if (progress) progress->SetDone(static_cast<int>(i) + 1);
    // Cancelling ends the series; the elements deleted before it stay deleted.
    if (mode == kCancelled) break;
  }
}

}  // namespace dorvane
