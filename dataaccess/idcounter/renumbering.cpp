// ElementList: renumbering the requirement IDs of a subtree in the order of the current IDs.
// Each requirement's ID is emptied and the requirement saved, so that the project's counter
// draws a new one; the passes go down the tree list by list.
#include <string>
#include <utility>
#include <vector>

#include "elementlist/elementlist.h"
#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "open/userinterface.h"
#include "package/package.h"
#include "requirement/requirement.h"
#include "tessaly/idcounter.h"
#include "tessaly/types.h"

namespace tessaly {

namespace {

using valdo::com::CallMethod;
using valdo::com::GetProperty;
using valdo::com::PutProperty;

// Requirements renumbered by the outermost ReAssignID running, and how deep the lists go: the
// host's window counts them and may repaint between them.
int32_t renumbered = 0;
int depth = 0;

// Renumbering empties every ID first; without a counter that draws new ones they would be lost.
constexpr const char* kIDsOffReason = "Automatic requirement IDs are off: the IDs are left as they are.";

bool IsRequirementEntry(com::IDispatch* entry) {
  return entry && (GetProperty(entry, "TLAID").ToInt32() & kObjectTypeMask) == TypeRequirement;
}

std::string InnerID(com::IDispatch* entry) { return CallMethod(entry, "GetInnerRequirementID").ToString(); }

// Digit runs compare by value, so that "A-9" comes before "A-10" and the new IDs keep the order
// users see; everything else compares code unit by code unit.
bool IDLess(const std::string& a, const std::string& b) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t ia = i, jb = j;
      while (ia < a.size() && a[ia] == '0') ++ia;
      while (jb < b.size() && b[jb] == '0') ++jb;
      size_t ea = ia, eb = jb;
      while (ea < a.size() && isDigit(a[ea])) ++ea;
      while (eb < b.size() && isDigit(b[eb])) ++eb;
      if (ea - ia != eb - jb) return ea - ia < eb - jb;
      int order = a.compare(ia, ea - ia, b, jb, eb - jb);
      if (order != 0) return order < 0;
      i = ea;
      j = eb;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

ElementList& ListOf(const com::ComPtr<_ElementList>& list, const std::string& reason) {
  auto* elements = dynamic_cast<ElementList*>(list.Get());
  if (!elements) Raise(kErrObjectNotSet, reason);
  return *elements;
}

}  // namespace

int32_t ElementList::MoveRequirementsFirst() {
  if (m_Items.empty()) return 0;
  std::vector<com::ComPtr<com::IDispatch>> requirements, others;
  for (const com::ComPtr<com::IDispatch>& entry : m_Items)
    (IsRequirementEntry(entry.Get()) ? requirements : others).push_back(entry);
  int32_t last = static_cast<int32_t>(requirements.size()) - 1;
  requirements.insert(requirements.end(), others.begin(), others.end());
  m_Items = std::move(requirements);
  return last;
}

void ElementList::QuickSortByInnerID(int32_t lo, int32_t hi) {
  if (lo < 0 || hi >= static_cast<int32_t>(m_Items.size())) Raise(kErrSubscript);
  std::vector<std::string> keys;
  keys.reserve(hi - lo + 1);
  for (int32_t k = lo; k <= hi; ++k) keys.push_back(InnerID(m_Items[k].Get()));
  auto key = [&](int32_t index) -> const std::string& { return keys[index - lo]; };

  // Iterative over ranges, so that a long list cannot exhaust the stack.
  std::vector<std::pair<int32_t, int32_t>> ranges{{lo, hi}};
  while (!ranges.empty()) {
    auto [a, b] = ranges.back();
    ranges.pop_back();
    const std::string pivot = key(a + (b - a) / 2);
    int32_t i = a, j = b;
    for (;;) {
      while (i < b && IDLess(key(i), pivot)) ++i;
      while (j > a && IDLess(pivot, key(j))) --j;
      if (i >= j) break;
      std::swap(m_Items[i], m_Items[j]);
      std::swap(keys[i - lo], keys[j - lo]);
      ++i;
      --j;
    }
    if (a < i - 1) ranges.emplace_back(a, i - 1);
    if (j + 1 < b) ranges.emplace_back(j + 1, b);
  }
}

bool ElementList::SortByRequirementID() {
  return Guard(Handler{"ElementList::SortByRequirementID"}, false, [&] {
    int32_t last = MoveRequirementsFirst();
    if (last > 0) QuickSortByInnerID(0, last);
    return true;
  });
}

bool ElementList::ReAssignID() {
  if (depth == 0) renumbered = 0;
  struct Level {
    Level() { ++depth; }
    ~Level() { --depth; }
  } level;
  return Guard(Handler{"ElementList::ReAssignID", &m_LastError}, false, [&] {
    com::IDispatch* counter = Globals().CurrentAutoIDCounter.Get();
    if (!counter || !GetProperty(counter, "Enabled").ToBool()) {
      TraceLog("ElementList::ReAssignID AutoID disabled");
      m_LastError.Set(kIDsOffReason);
      return false;
    }
    if (!SortByRequirementID()) {
      TraceLog("ElementList::ReAssignID SortByRequirementID NG");
      return false;
    }
    // A copy: the saves below may reach this list again through the identity map.
    const std::vector<com::ComPtr<com::IDispatch>> entries = m_Items;
    for (const com::ComPtr<com::IDispatch>& entry : entries) {
      if (!IsRequirementEntry(entry.Get())) continue;
      CallMethod(entry.Get(), "Refresh");
      PutProperty(entry.Get(), "RequirementID", com::Variant(std::string()));
      // A save that did not store the new ID must not pass for a renumbered requirement.
      if (!CallMethod(entry.Get(), "UpdateWithRelation", {com::Variant(false)}).ToBool())
        Raise(1, CallMethod(entry.Get(), "GetLastError").ToString());
      UserInterface::ElementDone(++renumbered);
    }
    for (const com::ComPtr<com::IDispatch>& entry : entries) {
      auto* requirement = dynamic_cast<Requirement*>(entry.Get());
      if (!requirement) continue;
      requirement->ClearChildAutoIDCounter();
      if (!ListOf(requirement->GetChildList(), requirement->GetLastError()).ReAssignID()) {
        TraceLog("ElementList::ReAssignID SortByRequirementID NG2");
        return false;
      }
    }
    const bool byPackage = GetProperty(counter, "AutoIDType").ToInt32() == AutoIDByPackage;
    for (const com::ComPtr<com::IDispatch>& entry : entries) {
      auto* package = dynamic_cast<Package*>(entry.Get());
      if (!package) continue;
      if (byPackage && package->GetPackageAutoIDEnable()) continue;
      if (!ListOf(package->GetChildList(), package->GetLastError()).ReAssignID()) {
        TraceLog("ElementList::ReAssignID SortByRequirementID NG3");
        return false;
      }
    }
    return true;
  });
}

}  // namespace tessaly
