/*
 * Holds the logic of choosing a package in a tree, apart from any window. The project is reached
 * through callbacks, which Over binds to the data object. Child lists arrive as tab-separated
 * text, are cached in that form by parent id and parsed again at each request. The controller
 * keeps the path to open at, the selection and the check state, and creating a package drops the
 * cached lists it makes stale.
 */
#include "data/selectpackage.h"

#include <charconv>
#include <set>

#include "data/datacallerror.h"
#include "data/dorvanedata.h"

namespace dorvane {

// Three fields, each closed by a tab, make a record: "Core", "12" and "3" give id 12 and count 3.
// A last record that lacks a closing tab is dropped.
std::vector<PackageRecord> ParsePackageList(std::string_view text) {
  std::vector<PackageRecord> records;
  auto field = [&text](std::string_view& out) {
    size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return false;
    out = text.substr(0, tab);
    text.remove_prefix(tab + 1);
    return true;
  };
  auto number = [](std::string_view digits) {
    int32_t n = 0;
    // Text that starts with no number, or one out of range, leaves n at 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n;
  };
  for (std::string_view name, id, count; field(name) && field(id) && field(count);)
    records.push_back({std::string(name), number(id), number(count)});
  return records;
}

// The callbacks keep a reference to data, which must outlive the source and its copies.
PackageSource PackageSource::Over(CDorvaneData& data) {
  PackageSource s;
  s.childList = [&data](int32_t id) {
    std::string list;
    data.GetPackageList(id, list);
    return list;
  };
  s.packageIdOfHandle = [&data](int32_t handle) { return data.GetElementTLIDByTLAID(handle); };
  s.parentOf = [&data](int32_t id) -> std::optional<int32_t> {
    auto package = data.GetPackageByTLID(id);
    if (!package) return std::nullopt;
    return CallDataLayer(tessaly::_Package::kIID, [&] { return package->GetParentPackageTLID(); });
  };
  s.createPackage = [&data](int32_t parentId, const std::string& name) { return data.CreatePackage(parentId, name); };
  return s;
}

CSelectPackageController::CSelectPackageController(PackageSource source) : m_source(std::move(source)) {}

void CSelectPackageController::SetInitialPackage(int32_t packageHandle) {
  if (packageHandle == 0) return;
  if (m_pRootPackage &&
      CallDataLayer(tessaly::_Package::kIID, [&] { return m_pRootPackage->get_TLAID(); }) == packageHandle)
    return;
  std::vector<int32_t> path;
  std::set<int32_t> seen;
  // A damaged parent chain may loop: a package met again ends the walk.
  for (int32_t id = m_source.packageIdOfHandle(packageHandle); seen.insert(id).second;) {
    // Inserting at the front turns the upward walk 9, 4, 1 into the top-down path 1, 4, 9.
    path.insert(path.begin(), id);
    std::optional<int32_t> parent = m_source.parentOf(id);
    if (!parent || *parent == 0) break;
    id = *parent;
  }
  m_selectionPath = std::move(path);
}

std::vector<PackageRecord> CSelectPackageController::Children(int32_t id) {
  auto cached = m_childLists.find(id);
  // An empty list is cached too; if childList throws, nothing is stored.
  if (cached == m_childLists.end()) cached = m_childLists.emplace(id, m_source.childList(id)).first;
  return ParsePackageList(cached->second);
}

uint32_t CSelectPackageController::Select(const std::vector<int32_t>& pathToSelected, bool checked) {
  if (pathToSelected.empty()) return 0;
  // A path of one id is a top-level item. The refusal comes before any assignment, so the earlier
  // selection and check state survive.
  if (!m_pRootPackage && !m_bModelRootSelectable && pathToSelected.size() == 1) return kMsgModelRootRefused;
  m_selectedId = pathToSelected.back();
  m_bCheck = checked;
  m_selectionPath = pathToSelected;
  return 0;
}

std::optional<int32_t> CSelectPackageController::AddNew(int32_t parentId, std::optional<int32_t> grandParentId,
                                                        const std::string& name) {
  int32_t id = m_source.createPackage(parentId, name);
  // The data object answers 0 after it has shown why; the library's own refusal is -1.
  if (id == 0 || id == -1) return std::nullopt;
  ForgetChildren(parentId);
  // The parent's own record, count included, sits in the grandparent's list.
  if (grandParentId) ForgetChildren(*grandParentId);
  return id;
}

}  // namespace dorvane
