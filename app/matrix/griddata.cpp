/*
 * Collects the matrix rows, holds what the matrix models share and implements the model that sets
 * requirements against requirements. The rows must be in the grid and SetGrid called before
 * BuildColumns, which gathers the column requirements, indexes the rows by handle and then adds
 * and marks one column at a time. From then on the grid carries the state: a cell command reads
 * the handles from the headers and the old mark from the cell, changes the relation in the data
 * layer and writes the marks back. Errors travel through m_strLastError to the message box of
 * RunToggle.
 */
#include "matrix/griddata.h"

#include <unordered_set>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_ElementList;
using tessaly::_Package;
using tessaly::_Requirement;

const char* MarkText(int image) {
  switch (image) {
    case kMarkToColumn: return ">";
    case kMarkToRow: return "<";
    case kMarkToColumnSuspect: return ">?";
    case kMarkToRowSuspect: return "<?";
    default: return "";
  }
}

bool AddPackageIdOption(const DorvaneSession& session) {
  // Anything but "true" in some letter case counts as off, "1" and an unset option included.
  return valdo::text::EqualsNoCase(session.Option("AddPackageID"), "true");
}

// Without an ID the package part is dropped too, so no title starts with a lone package ID. With
// the option on, package part "P" and ID "12" give "P12 "; the closing blank separates it from the
// name.
std::string RequirementIdPart(_Requirement& requirement, bool addPackageId) {
  std::string id = requirement.GetRequirementID();
  if (id.empty()) return {};
  return (addPackageId ? requirement.GetParentPackageID() : std::string()) + id + " ";
}

std::string RequirementTitle(_Requirement& requirement, bool addPackageId) {
  return RequirementIdPart(requirement, addPackageId) + requirement.get_Name();
}

void AddMatrixRows(const com::ComPtr<_ElementList>& list, bool includeSubPackages, const MatrixFilter& filter,
                   bool addPackageId, MatrixRows& rows) {
  // The recursive calls below pass child lists on unchecked, so a missing list has to end here.
  if (!list) return;
  int32_t count = list->Count();
  for (int32_t i = 0; i < count; ++i) {
    com::ComPtr<com::IDispatch> element = list->GetAt(i);
    if (auto package = element.As<_Package>()) {
      if (includeSubPackages) AddMatrixRows(package->GetChildList(), true, filter, addPackageId, rows);
      continue;
    }
    auto requirement = element.As<_Requirement>();
    if (!requirement) continue;
    if (!filter || filter(requirement)) rows.emplace_back(RequirementTitle(*requirement, addPackageId), requirement->get_TLAID());
    // Reached for rejected requirements as well, so a match below a rejected parent still gets its
    // row. The sub-package switch is handed on for packages found beneath a requirement.
    AddMatrixRows(requirement->GetChildList(), includeSubPackages, filter, addPackageId, rows);
  }
}

// A marked cell ranks by its image alone, and the read-only flag counts just for unmarked ones.
// Image 1 ("<") ranks 2 in the first order and 1 in the second; an unmarked cell ranks 4, or 5
// when read-only, in both.
int MarkSortRank(int image, bool readOnly, bool secondOrder) {
  static constexpr int kFirst[] = {3, 2, 1, 0};   // by image 0..3
  static constexpr int kSecond[] = {0, 1, 2, 3};
  if (image >= 0 && image <= 3) return secondOrder ? kSecond[image] : kFirst[image];
  return readOnly ? 5 : 4;
}

// Changes the two fields and nothing else: columns already in the grid stay where they are, and
// the new order applies to columns added afterwards.
void CGridData::SetColumnSort(int key) {
  if (key == m_nColumnSortKey) {
    m_nColumnSortDirection = m_nColumnSortDirection == 1 ? 2 : 1;
  } else {
    m_nColumnSortKey = key;
    m_nColumnSortDirection = 1;
  }
}

// Key i belongs to grid column i + 1, because column 0 holds the row headers. With "a" and "c"
// kept in ascending order, "b" stops at i = 1, goes in between and returns 2. The list must match
// the grid's columns, so each call has to be followed by one InsertColumn at the returned place.
int CGridData::InsertSortKey(const std::string& text) {
  // Ordinal over UTF-16 code units, as the keys compare elsewhere in the program.
  std::u16string key = valdo::text::Utf8ToUtf16(text);
  for (size_t i = 0; i < m_aSortKeys.size(); ++i) {
    std::u16string other = valdo::text::Utf8ToUtf16(m_aSortKeys[i]);
    // The comparison is strict, so a key equal to earlier ones goes behind them and equal columns
    // keep the order of the tree in both directions.
    bool stop = m_nColumnSortDirection == 2 ? key > other : key < other;
    if (stop) {
      m_aSortKeys.insert(m_aSortKeys.begin() + static_cast<std::ptrdiff_t>(i), text);
      return static_cast<int>(i) + 1;
    }
  }
  m_aSortKeys.push_back(text);
  return -1;
}

void CGridData::SetLastError(const std::string& text) { m_strLastError = ResolveMessageKey(text); }

// Success is silent. On failure the stored reason, or string 448 when there is none, is filled
// into string 287.
void CGridData::RunToggle(int row, int column, int command) {
  if (OnCellCommand(row, column, command)) return;
  std::string reason = m_strLastError.empty() ? ResourceString(448) : m_strLastError;
  ShowMessageBox(FormatText(ResourceString(287).c_str(), reason.c_str()), valdo::win::MB_OK | valdo::win::MB_ICONERROR);
}

std::unordered_map<int64_t, int> CGridData::RowIndex() const {
  std::unordered_map<int64_t, int> rows;
  int count = m_pGrid->GetRowCount();
  rows.reserve(static_cast<size_t>(count));
  // Starts at 1 to leave out the header row. emplace keeps the first row if a handle occurs twice.
  // The result is a snapshot that no longer fits once rows change places.
  for (int r = 1; r < count; ++r) rows.emplace(m_pGrid->GetItemData(r, 0), r);
  return rows;
}

void CGridData::AddTurnedColumnHeader(int column, int64_t data) {
  m_pGrid->SetTurnedHeader(column);
  m_pGrid->SetItemData(0, column, data);
}

// An unknown kind gives null, which the caller has to check. The model keeps a reference to the
// services, so they must outlive it.
std::unique_ptr<CGridData> CreateGridData(int kind, MatrixServices& services) {
  switch (kind) {
    case kMatrixUseCase: return std::make_unique<CGridDataUseCase>(services);
    case kMatrixRequirement: return std::make_unique<CGridDataRequirement>(services);
    case kMatrixMember: return std::make_unique<CGridDataMember>(services);
    case kMatrixItem: return std::make_unique<CGridDataItem>(services);
    default: return nullptr;
  }
}

// --- Requirements against requirements.

std::string CGridDataRequirement::GetKindName() const { return ResourceString(592); }

// Looks the element up anew, so the title follows a later rename; it is empty when the handle no
// longer leads to a requirement.
std::string CGridDataRequirement::GetColumnTitle(int column) {
  auto requirement = m_services.data.GetElementByTLAID(static_cast<int32_t>(m_pGrid->GetItemData(0, column)))
                         .As<_Requirement>();
  if (!requirement) return {};
  return RequirementTitle(*requirement, AddPackageIdOption(m_services.session));
}

// Package 0 stands for the root package. Target text, type text and the changed flag play no part
// in this kind.
int CGridDataRequirement::BuildColumns(const std::string&, int32_t targetPackageId, const std::string&,
                                       bool includeSubPackages, const MatrixFilter& targetFilter, bool) {
  com::ComPtr<_Package> package =
      targetPackageId ? m_services.data.GetPackageByTLID(targetPackageId) : m_services.data.GetRootPackage();
  if (!package) return -1;
  com::ComPtr<_ElementList> list = package->GetChildList();
  if (!list) return 304;
  std::vector<com::ComPtr<_Requirement>> columns;
  // Gathered in full before the first column is made, so that Progress can report the total from
  // the start.
  GatherColumns(list, includeSubPackages, targetFilter, columns);
  const int total = static_cast<int>(columns.size());
  Progress(0, total);
  // A scoped object that lives until the return and so spans the relation queries of all AddColumn
  // calls.
  CDorvaneData::RelationsHeld held(m_services.data);
  const std::unordered_map<int64_t, int> rows = RowIndex();
  const bool addPackageId = AddPackageIdOption(m_services.session);
  for (int i = 0; i < total; ++i) {
    AddColumn(*columns[i], rows, addPackageId);
    Progress(i + 1, total);
  }
  return 0;
}

// Walks the tree in the same order as AddMatrixRows, so equal lists and filters give rows and
// columns in the same order. Unlike there, the list must not be null; the callers check it.
void CGridDataRequirement::GatherColumns(const com::ComPtr<_ElementList>& list, bool includeSubPackages,
                                         const MatrixFilter& filter, std::vector<com::ComPtr<_Requirement>>& columns) {
  int32_t count = list->Count();
  for (int32_t i = 0; i < count; ++i) {
    com::ComPtr<com::IDispatch> element = list->GetAt(i);
    if (auto package = element.As<_Package>()) {
      if (includeSubPackages) {
        if (auto children = package->GetChildList()) GatherColumns(children, true, filter, columns);
      }
      continue;
    }
    auto requirement = element.As<_Requirement>();
    if (!requirement) continue;
    if (!filter || filter(requirement)) columns.push_back(requirement);
    if (auto children = requirement->GetChildList()) GatherColumns(children, includeSubPackages, filter, columns);
  }
}

namespace {
// A set so that the suspect test takes one lookup per relation. A null list gives an empty set.
std::unordered_set<int64_t> HandleSet(const com::ComPtr<_ElementList>& list) {
  std::unordered_set<int64_t> set;
  if (!list) return set;
  int32_t count = list->Count();
  for (int32_t i = 0; i < count; ++i) {
    if (auto r = list->GetAt(i).As<_Requirement>()) set.insert(r->get_TLAID());
  }
  return set;
}
}  // namespace

// Sort key 1 orders by the ID part and 2 by the name; with any other key, at stays -1 and the
// column is appended in tree order.
void CGridDataRequirement::AddColumn(_Requirement& requirement, const std::unordered_map<int64_t, int>& rows,
                                     bool addPackageId) {
  int at = -1;
  if (m_nColumnSortKey == 1) {
    // IDs compare as text, not as numbers: "10 " comes before "9 ".
    at = InsertSortKey(RequirementIdPart(requirement, addPackageId));
  } else if (m_nColumnSortKey == 2) {
    at = InsertSortKey(requirement.get_Name());
  }
  int column = m_pGrid->InsertColumn(RequirementTitle(requirement, addPackageId), at);
  const int64_t handle = requirement.get_TLAID();
  AddTurnedColumnHeader(column, handle);

  // The suspect ones are among the others: not asked for when there are none.
  std::unordered_set<int64_t> toColumn = HandleSet(requirement.GetRelatedRequirements(5));
  std::unordered_set<int64_t> toColumnSuspect;
  if (!toColumn.empty()) toColumnSuspect = HandleSet(requirement.GetRelatedRequirements(3));
  std::unordered_set<int64_t> toRow = HandleSet(requirement.GetRelatedRequirements(4));
  std::unordered_set<int64_t> toRowSuspect;
  if (!toRow.empty()) toRowSuspect = HandleSet(requirement.GetRelatedRequirements(2));
  // Only the related rows are visited; the left arrow is set last, so it wins.
  auto mark = [&](const std::unordered_set<int64_t>& related, const std::unordered_set<int64_t>& suspect, int plain,
                  int suspectMark) {
    for (int64_t h : related) {
      auto it = rows.find(h);
      // A related requirement may have no row here, for instance when the row filter left it out.
      if (it == rows.end()) continue;
      const bool isSuspect = suspect.count(h) != 0;
      m_pGrid->SetItemImage(it->second, column, isSuspect ? suspectMark : plain);
      // The grey also locks the cell: ToggleCell does nothing on read-only cells.
      if (isSuspect) m_pGrid->SetReadOnlyGrey(it->second, column);
    }
  };
  mark(toColumn, toColumnSuspect, kMarkToColumn, kMarkToColumnSuspect);
  mark(toRow, toRowSuspect, kMarkToRow, kMarkToRowSuspect);
  // The diagonal is locked because a requirement cannot relate to itself; OnCellCommand refuses
  // equal handles as well.
  if (auto self = rows.find(handle); self != rows.end()) m_pGrid->SetReadOnlyGrey(self->second, column);
}

// Searches the grid on each call instead of using the index of the build, so the answer fits the
// present order of the rows.
int CGridDataRequirement::FindRow(int64_t handle) const {
  for (int r = 1; r < m_pGrid->GetRowCount(); ++r)
    if (m_pGrid->GetItemData(r, 0) == handle) return r;
  return -1;
}

int CGridDataRequirement::FindColumn(int64_t handle) const {
  for (int c = 1; c < m_pGrid->GetColumnCount(); ++c)
    if (m_pGrid->GetItemData(0, c) == handle) return c;
  return -1;
}

// Repeated toggling runs from empty to "<", then ">", then empty again. Suspect marks fall to the
// default and stay untouched.
void CGridDataRequirement::ToggleCell(int row, int column) {
  if (m_pGrid->IsReadOnly(row, column)) return;
  switch (m_pGrid->GetItemImage(row, column)) {
    case kMarkNone: RunToggle(row, column, kCellAddToRow); break;
    case kMarkToColumn: RunToggle(row, column, kCellDelete); break;
    case kMarkToRow: RunToggle(row, column, kCellAddToColumn); break;
    default: break;
  }
}

// One relation shows in two cells when both requirements have a row and a column: handles 10 in
// the row and 20 in the column are mirrored where 20 is the row and 10 the column, with the arrow
// turned. Both cells are kept in step here.
bool CGridDataRequirement::OnCellCommand(int row, int column, int command) {
  const int64_t rowHandle = m_pGrid->GetItemData(row, 0);
  const int64_t columnHandle = m_pGrid->GetItemData(0, column);
  if (rowHandle == columnHandle) return false;
  if (command != kCellAddToColumn && command != kCellAddToRow && command != kCellDelete) return false;
  auto requirement = m_services.data.GetElementByTLAID(static_cast<int32_t>(rowHandle)).As<_Requirement>();
  if (!requirement) return false;
  const int mirrorRow = FindRow(columnHandle);
  const int mirrorColumn = FindColumn(rowHandle);
  const bool hasMirror = mirrorRow > 0 && mirrorColumn > 0;
  // Read before anything changes, because putting a refused change back depends on the old
  // direction.
  const int oldMark = m_pGrid->GetItemImage(row, column);
  const int32_t opposite = static_cast<int32_t>(columnHandle);
  auto notify = [&](int kind, int64_t value, int64_t param) {
    if (m_services.updateAllViews) m_services.updateAllViews(kind, value, param);
  };

  // The add refuses while any relation joins the two, so the old one goes first.
  if (!requirement->DeleteRelation(opposite)) {
    SetLastError(requirement->GetLastError());
    return false;
  }
  notify(kHintRelationDeleted, rowHandle, columnHandle);

  auto setMarks = [&](int cell, int mirror) {
    m_pGrid->SetItemImage(row, column, cell);
    if (hasMirror) m_pGrid->SetItemImage(mirrorRow, mirrorColumn, mirror);
  };
  if (command == kCellDelete) {
    setMarks(kMarkNone, kMarkNone);
  } else {
    // The relation is added from the row's requirement in both cases; reverse makes it run from
    // the column element to the row element. The hint names the source first and the target
    // second.
    const bool reverse = command == kCellAddToRow;
    if (!requirement->AddRelation(opposite, reverse ? 1 : 0)) {
      // Copied now, since the attempt to restore the relation may replace the requirement's last
      // error.
      const std::string refused = requirement->GetLastError();
      SetLastError(refused);
      // Put back what the delete removed, in its old direction; the marks stay as they were.
      if (oldMark == kMarkToColumn || oldMark == kMarkToRow) {
        const bool oldReverse = oldMark == kMarkToRow;
        if (requirement->AddRelation(opposite, oldReverse ? 1 : 0)) {
          // The views have already heard of the deletion, so the restored relation is announced as
          // an addition.
          notify(kHintRelationAdded, oldReverse ? columnHandle : rowHandle, oldReverse ? rowHandle : columnHandle);
        } else {
          // The relation is gone: so go its marks, and the user hears both refusals.
          SetLastError(refused + "\n" + requirement->GetLastError());
          setMarks(kMarkNone, kMarkNone);
          m_pGrid->RedrawCell(row, column);
          if (hasMirror) m_pGrid->RedrawCell(mirrorRow, mirrorColumn);
        }
      }
      // False even when the old relation is back, so that the user learns of the refused change.
      return false;
    }
    // For kCellAddToRow the cell gets "<" and its mirror ">"; for kCellAddToColumn it is the other
    // way round.
    setMarks(reverse ? kMarkToRow : kMarkToColumn, reverse ? kMarkToColumn : kMarkToRow);
    notify(kHintRelationAdded, reverse ? columnHandle : rowHandle, reverse ? rowHandle : columnHandle);
  }
  m_pGrid->RedrawCell(row, column);
  if (hasMirror) m_pGrid->RedrawCell(mirrorRow, mirrorColumn);
  return true;
}

}  // namespace dorvane
