// The use-case, member and UML-item kinds of the matrix.
#include <cinttypes>
#include <unordered_set>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "matrix/griddata.h"
#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "resources/stringtable.h"
#include "tessaly/attached.h"
#include "tessaly/item.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/usecase.h"
#include "tessaly/valuelists.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_Requirement;
using valdo::text::EqualsNoCase;

namespace {
// Goes from the row header's handle to the element on every call. The result is null when the
// handle does not lead to a requirement, which the callers check.
com::ComPtr<_Requirement> RowRequirement(CDorvaneData& data, MatrixGrid& grid, int row) {
  return data.GetElementByTLAID(static_cast<int32_t>(grid.GetItemData(row, 0))).As<_Requirement>();
}
}  // namespace

// --- Use cases.

std::string CGridDataUseCase::GetKindName() const { return ResourceString(591); }

// Reads the present name through the handle in the header; empty when that is no longer a use
// case.
std::string CGridDataUseCase::GetColumnTitle(int column) {
  auto useCase =
      m_services.data.GetElementByTLAID(static_cast<int32_t>(m_pGrid->GetItemData(0, column))).As<tessaly::_UseCase>();
  return useCase ? useCase->get_Name() : std::string();
}

// This kind has two states, so a marked cell is cleared and an empty one set. OnCellCommand takes
// every command but kCellDelete as an addition.
void CGridDataUseCase::ToggleCell(int row, int column) {
  RunToggle(row, column, m_pGrid->GetItemImage(row, column) == kMarkNone ? kCellAddToColumn : kCellDelete);
}

// Package 0 stands for the project's use-case package. targetChanged goes on as the flag that
// bypasses the cached lists; the filter is not applied to use cases.
int CGridDataUseCase::BuildColumns(const std::string&, int32_t targetPackageId, const std::string&,
                                   bool includeSubPackages, const MatrixFilter&, bool targetChanged) {
  com::ComPtr<tessaly::_Package> package =
      targetPackageId ? m_services.data.GetPackageByTLID(targetPackageId) : m_services.data.GetUsecasePackage();
  if (!package) return -1;
  auto list = package->GetUseCaseList(targetChanged);
  if (!list) return 304;
  AddUseCaseColumns(list, includeSubPackages, targetChanged, RowIndex());
  return 0;
}

// Anything that is not a use-case list is ignored. The row index is made once by the caller and
// handed down, as adding columns does not move rows.
void CGridDataUseCase::AddUseCaseColumns(const com::ComPtr<com::IDispatch>& useCaseList, bool includeSubPackages,
                                         bool bypassCache, const std::unordered_map<int64_t, int>& rows) {
  auto list = useCaseList.As<tessaly::_UseCaseList>();
  if (!list) return;
  int32_t count = list->Count();
  for (int32_t i = 0; i < count; ++i) {
    com::ComPtr<com::IDispatch> element = list->GetAt(i);
    if (auto package = element.As<tessaly::_Package>()) {
      if (includeSubPackages) {
        if (auto children = package->GetUseCaseList(bypassCache)) AddUseCaseColumns(children, true, bypassCache, rows);
      }
      continue;
    }
    auto useCase = element.As<tessaly::_UseCase>();
    if (!useCase) continue;
    int column = m_pGrid->InsertColumn(useCase->get_Name(), -1);
    AddTurnedColumnHeader(column, useCase->get_TLAID());
    // The library's iterator: the use case starts it, -1 steps through its requirements.
    int32_t related = m_services.data.GetRequirementTlaidFromUseCase(useCase->get_TLAID());
    // The first call gave the number of steps, and the position is kept by the data object. The
    // steps must therefore finish before another use case starts the iterator; the recursion into
    // packages lies outside this loop.
    for (int32_t n = 0; n < related; ++n) {
      int32_t handle = m_services.data.GetRequirementTlaidFromUseCase(-1);
      if (handle == -1) continue;
      // A linked requirement that has no row in this matrix is passed over.
      if (auto it = rows.find(handle); it != rows.end()) m_pGrid->SetItemImage(it->second, column, kMarkToRow);
    }
  }
}

bool CGridDataUseCase::OnCellCommand(int row, int column, int command) {
  const bool add = command != kCellDelete;
  // The mark follows once the data layer has accepted the change, so a refusal leaves the cell as
  // it was.
  if (!m_services.data.SetRelationBetweenRequestAndUsecase(static_cast<int32_t>(m_pGrid->GetItemData(row, 0)),
                                                            static_cast<int32_t>(m_pGrid->GetItemData(0, column)),
                                                            add)) {
    SetLastError(m_services.data.GetLastError());
    return false;
  }
  m_pGrid->SetItemImage(row, column, add ? kMarkToRow : kMarkNone);
  return true;
}

// Tries to have a package selected when there is none yet. An empty list means the package exists
// but offers no groups, whereas nullopt means there is still no package.
GridDataPackageList CGridDataUseCase::GetGroupList() {
  if (!m_services.data.GetUsecasePackage()) {
    m_services.data.SelectUsecasePackage();
    if (!m_services.data.GetUsecasePackage()) return std::nullopt;
  }
  return std::vector<CGridDataPackageDataItem>{};
}

// --- Members.

std::string CGridDataMember::GetKindName() const { return ResourceString(130); }

// Member columns have no handle in their header, so the name comes from the list that
// AddMemberColumn fills. Column 0 and columns outside the list give an empty title.
std::string CGridDataMember::GetColumnTitle(int column) {
  return column >= 0 && static_cast<size_t>(column) < m_aColumnNames.size() ? m_aColumnNames[column] : std::string();
}

void CGridDataMember::ToggleCell(int row, int column) {
  RunToggle(row, column, m_pGrid->GetItemImage(row, column) == kMarkNone ? kCellAddToColumn : kCellDelete);
}

// The target text names a group; when it is empty, included starts as true and all members become
// columns. The user lists have to be read before the parse, because AddMemberColumn takes its
// marks from them.
int CGridDataMember::BuildColumns(const std::string& targetText, int32_t, const std::string&, bool,
                                  const MatrixFilter&, bool) {
  SetMembersTree(m_services.data.GetCasheMemberList());
  // Each row's assignments are read once, not once per member column.
  m_aUserLists.assign(static_cast<size_t>(m_pGrid->GetRowCount()), std::string());
  for (int r = 1; r < m_pGrid->GetRowCount(); ++r) {
    if (auto requirement = RowRequirement(m_services.data, *m_pGrid, r)) m_aUserLists[r] = requirement->GetUserListString();
  }
  ParseMembersTree(targetText, targetText.empty(), EqualsNoCase(m_services.session.Option("UseGroup"), "true"));
  return 0;
}

// Tokens end in "##"; "#p#" opens a group and an empty token closes it. In "#p#G##ann####" the
// first token opens G, the second is the member ann and the empty third ends G. All levels share
// m_nParsePos, so the caller goes on right behind the group that a nested call has read.
void CGridDataMember::ParseMembersTree(const std::string& selectedGroup, bool included, bool groupsAsColumns) {
  // True just for the call that starts at the beginning of the text. Groups directly below it get
  // no column of their own; deeper ones do if groupsAsColumns is set.
  const bool topLevel = m_nParsePos == 0;
  for (;;) {
    size_t end = m_strMembersTree.find("##", m_nParsePos);
    // An unfinished last token is dropped. The position does not move, so the enclosing calls end
    // here as well.
    if (end == std::string::npos) return;
    std::string token = m_strMembersTree.substr(m_nParsePos, end - m_nParsePos);
    m_nParsePos = end + 2;
    if (token.empty()) return;
    if (token.rfind("#p#", 0) == 0) {
      std::string group = token.substr(3);
      // The selected group switches inclusion on for everything beneath it, and a group inside an
      // included one inherits it.
      bool groupIncluded = group == selectedGroup ? true : included;
      if (groupIncluded && groupsAsColumns && !topLevel) AddMemberColumn(group);
      ParseMembersTree(selectedGroup, groupIncluded, groupsAsColumns);
    } else if (included) {
      AddMemberColumn(token);
    }
  }
}

// A flat scan of the same tokens that ignores nesting and leaves the parse position alone:
// "#p#G##ann####" gives just G.
std::vector<std::string> CGridDataMember::GroupNames(const std::string& treeText) {
  std::vector<std::string> groups;
  size_t pos = 0;
  for (size_t end; (end = treeText.find("##", pos)) != std::string::npos; pos = end + 2) {
    if (treeText.compare(pos, 3, "#p#") == 0) groups.push_back(treeText.substr(pos + 3, end - pos - 3));
  }
  return groups;
}

// The first entry has no "#" before it and is tested apart from the others. The "#" on both sides
// keeps a part of a longer name from matching: "ann" is not found in "joann##".
bool CGridDataMember::UserListHasName(const std::string& userList, const std::string& name) {
  if (userList.rfind(name + "#", 0) == 0) return true;
  size_t at = userList.find("#" + name + "#", 1);
  return at != std::string::npos;
}

void CGridDataMember::AddMemberColumn(const std::string& name) {
  int column = m_pGrid->InsertColumn(name, -1);
  m_pGrid->SetTurnedHeader(column);
  // The names are kept by grid column. Columns are appended, so the earlier entries keep their
  // places. A member of two included groups gets two columns.
  if (m_aColumnNames.size() <= static_cast<size_t>(column)) m_aColumnNames.resize(static_cast<size_t>(column) + 1);
  m_aColumnNames[column] = name;
  for (int r = 1; r < m_pGrid->GetRowCount(); ++r) {
    // A row beyond the lists read counts as having no members. The reference keeps the temporary
    // string alive for the rest of the loop body.
    const std::string& list = static_cast<size_t>(r) < m_aUserLists.size() ? m_aUserLists[r] : std::string();
    if (UserListHasName(list, name)) m_pGrid->SetItemImage(r, column, kMarkToColumn);
  }
}

// Makes the entry, gives it its role and then calls Update, whose result decides. Each failure
// takes its text from the object that refused.
bool CGridDataMember::AddMember(_Requirement& requirement, const std::string& name) {
  auto list = requirement.GetMemberItemList();
  if (!list) {
    SetLastError(requirement.GetLastError());
    return false;
  }
  auto member = list->AddNew(name);
  if (!member) {
    SetLastError(list->GetLastError());
    return false;
  }
  // The role is string 130, the same text that GetKindName returns for this kind.
  member->put_Role(ResourceString(130));
  if (!member->Update()) {
    SetLastError(member->GetLastError());
    return false;
  }
  return true;
}

bool CGridDataMember::RemoveMember(_Requirement& requirement, const std::string& name) {
  auto list = requirement.GetMemberItemList();
  if (!list) {
    SetLastError(requirement.GetLastError());
    return false;
  }
  // Runs from the end, so that deleting entry i does not shift those still to be visited. All
  // entries of that exact name go; finding none counts as success, and a refusal midway leaves the
  // earlier deletions in place.
  for (int32_t i = list->Count() - 1; i >= 0; --i) {
    auto member = list->GetAt(i);
    if (!member || member->get_Name() != name) continue;
    if (!list->Delete(i)) {
      SetLastError(list->GetLastError());
      return false;
    }
  }
  return true;
}

bool CGridDataMember::OnCellCommand(int row, int column, int command) {
  auto requirement = RowRequirement(m_services.data, *m_pGrid, row);
  if (!requirement) return false;
  // The name is the key to the member here, since the column header carries no handle.
  const std::string name = GetColumnTitle(column);
  if (command == kCellDelete) {
    if (!RemoveMember(*requirement, name)) return false;
    m_pGrid->SetItemImage(row, column, kMarkNone);
  } else {
    if (!AddMember(*requirement, name)) return false;
    m_pGrid->SetItemImage(row, column, kMarkToColumn);
  }
  // Reads the row's assignments again, so the stored list agrees with the change just made.
  if (static_cast<size_t>(row) < m_aUserLists.size()) m_aUserLists[row] = requirement->GetUserListString();
  return true;
}

GridDataPackageList CGridDataMember::GetGroupList() {
  // The leading empty entry stands for all members, because BuildColumns includes everything when
  // the target text is empty.
  std::vector<CGridDataPackageDataItem> list{{"", 0}};
  for (const std::string& group : m_services.memberGroups) list.push_back({group, 0});
  return list;
}

// --- UML items.

std::string CGridDataItem::GetKindName() const { return ResourceString(476); }

std::string CGridDataItem::GetColumnTitle(int column) {
  int64_t handle = m_pGrid->GetItemData(0, column);
  if (auto item = m_services.data.GetElementByTLAID(static_cast<int32_t>(handle)).As<tessaly::_Item>()) {
    return item->get_Name();
  }
  // Without an item behind the handle its number is shown, so the column still has a title.
  return std::to_string(static_cast<long>(static_cast<int32_t>(handle)));
}

void CGridDataItem::ToggleCell(int row, int column) {
  RunToggle(row, column, m_pGrid->GetItemImage(row, column) == kMarkNone ? kCellAddToRow : kCellDelete);
}

// A missing target package or item counts as done with no columns, not as an error. The reference
// map must be complete before AddItemColumns, which takes its marks from it.
int CGridDataItem::BuildColumns(const std::string&, int32_t targetPackageId, const std::string& typeText,
                                bool includeSubPackages, const MatrixFilter&, bool targetChanged) {
  if (!targetPackageId) return 0;
  // Turns the package ID into the handle that GetItemList works with.
  int32_t handle = m_services.data.GetReferenceItemTLAID(5, targetPackageId);
  if (!handle) return 0;
  m_mapItemGuid.clear();
  BuildReferenceMap();
  // The clearing comes before GetItemList, so that the columns are made from a list fetched after
  // it, and the views are told at once.
  if (targetChanged) {
    m_services.data.ClearItemList(true);
    if (m_services.updateAllViews) m_services.updateAllViews(kHintItemListCleared, 0, 0);
  }
  AddItemColumns(m_services.data.GetItemList(handle), typeText, includeSubPackages);
  return 0;
}

// Reads the references of each row once, so that marking a cell later takes one lookup instead of
// a walk through the list.
void CGridDataItem::BuildReferenceMap() {
  m_mapReference.clear();
  for (int r = 1; r < m_pGrid->GetRowCount(); ++r) {
    auto requirement = RowRequirement(m_services.data, *m_pGrid, r);
    if (!requirement) continue;
    auto list = requirement->GetReferenceList();
    if (!list) continue;
    const int64_t rowHandle = m_pGrid->GetItemData(r, 0);
    for (int32_t i = 0; i < list->Count(); ++i) {
      auto reference = list->GetAt(i);
      if (!reference) continue;
      const int32_t item = reference->get_ReferenceItemTLAID();
      const bool direction = reference->get_Direction();
      // Joins both handles in one number, the row in the upper half: row 3 and item 7 give 3 x
      // 4294967296 + 7 = 12884901895.
      const int64_t key = ReferenceKey(rowHandle, item);
      // If a row refers to the same item more than once, the last reference decides the mark.
      m_mapReference[key] = direction ? kMarkToColumn : kMarkToRow;
      if (m_services.traceKeys) {
        valdo::win::OutputDebugString(FormatText("%x %x %" PRIx64 " %d", static_cast<unsigned>(rowHandle),
                                                 static_cast<unsigned>(item), static_cast<uint64_t>(key),
                                                 direction ? 1 : 0));
      }
    }
  }
  if (m_services.traceKeys) valdo::win::OutputDebugString("END");
}

// Calls itself for the children of each item, so columns follow the tree with parents before their
// children.
void CGridDataItem::AddItemColumns(const com::ComPtr<com::IDispatch>& itemList, const std::string& typeText,
                                   bool includeSubPackages) {
  auto list = itemList.As<tessaly::_ItemList>();
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) {
    auto item = list->GetAt(i).As<tessaly::_Item>();
    if (!item) continue;
    const std::string type = item->get_ElementType();
    // Use cases and requirements have matrix kinds of their own. An empty type text lets all other
    // types through.
    const bool skipped = EqualsNoCase(type, "UseCase") || EqualsNoCase(type, "Requirement") ||
                         (!typeText.empty() && !EqualsNoCase(type, typeText));
    const int32_t handle = item->get_TLAID();
    if (!skipped) {
      std::string heading = item->get_Name();
      // The heading shows alias and type: item "Order" with alias "ord" and type "Class" becomes
      // "Order(ord)[Class]"; without an alias the round brackets are left out.
      if (std::string alias = item->get_Alias(); !alias.empty()) heading += "(" + alias + ")";
      heading += "[" + type + "]";
      int column = m_pGrid->InsertColumn(heading, -1);
      AddTurnedColumnHeader(column, handle);
      // Kept for OnCellCommand, which hands the GUID over when it makes a new reference to this
      // item.
      m_mapItemGuid[handle] = item->get_GUID();
      for (int r = 1; r < m_pGrid->GetRowCount(); ++r) {
        const int64_t key = ReferenceKey(m_pGrid->GetItemData(r, 0), handle);
        if (m_services.traceKeys) {
          valdo::win::OutputDebugString(FormatText("%x %x %" PRIx64, static_cast<unsigned>(m_pGrid->GetItemData(r, 0)),
                                                   static_cast<unsigned>(handle), static_cast<uint64_t>(key)));
        }
        if (auto it = m_mapReference.find(key); it != m_mapReference.end()) m_pGrid->SetItemImage(r, column, it->second);
      }
    }
    // Outside the check above, so the children of a skipped item are still visited. Items of
    // object type 5 are entered only with sub-packages included, and childless items cost no list
    // request.
    if (item->get_ChildCount() > 0 && (item->get_ObjectType() != 5 || includeSubPackages)) {
      AddItemColumns(m_services.data.GetItemList(handle), typeText, includeSubPackages);
    }
  }
}

// Alters the requirement's reference list first and then calls Update on it; the mark changes
// after that has succeeded. Any command other than kCellDelete adds a reference and shows "<".
bool CGridDataItem::OnCellCommand(int row, int column, int command) {
  auto requirement = RowRequirement(m_services.data, *m_pGrid, row);
  if (!requirement) return false;
  auto list = requirement->GetReferenceList();
  if (!list) {
    SetLastError(requirement->GetLastError());
    return false;
  }
  const int32_t handle = static_cast<int32_t>(m_pGrid->GetItemData(0, column));
  if (command == kCellDelete) {
    // Found by the handle of the column's item, not by one of the reference itself.
    auto reference = list->GetByTLAID(handle);
    if (!reference) {
      // The matrix is older than the list: someone else took the reference away.
      SetLastError(list->GetLastError());
      return false;
    }
    reference->Delete();
  } else {
    auto reference = list->AddNew();
    if (!reference) {
      SetLastError(list->GetLastError());
      return false;
    }
    auto guid = m_mapItemGuid.find(handle);
    // An item without a stored GUID is passed with an empty one, and the handle alone identifies
    // it.
    reference->SetReferenceItemIDs(0, handle, guid != m_mapItemGuid.end() ? guid->second : std::string());
  }
  // The outcome of both branches is judged here, as neither Delete nor SetReferenceItemIDs is
  // checked above.
  if (!list->Update()) {
    SetLastError(list->GetLastError());
    return false;
  }
  m_pGrid->SetItemImage(row, column, command == kCellDelete ? kMarkNone : kMarkToRow);
  return true;
}

GridDataPackageList CGridDataItem::GetTypeList() {
  // The empty first entry means no restriction by type, as AddItemColumns reads an empty type
  // text. Without a type list it is the sole choice.
  std::vector<CGridDataPackageDataItem> list{{"", 0}};
  auto types = m_services.data.GetUMLItemsTypeList().As<tessaly::_StringList>();
  if (!types) return list;
  // These types are not offered as a choice. Text, Note, Boundary and Association items can still
  // become columns when no type is chosen, because AddItemColumns skips just the first two.
  static const char* const kLeftOut[] = {"UseCase", "Requirement", "Text", "Note", "Boundary", "Association"};
  for (int32_t i = 0; i < types->Count(); ++i) {
    std::string type = types->GetAt(i);
    bool leftOut = false;
    for (const char* t : kLeftOut) leftOut = leftOut || EqualsNoCase(type, t);
    if (!leftOut) list.push_back({type, 0});
  }
  return list;
}

}  // namespace dorvane
