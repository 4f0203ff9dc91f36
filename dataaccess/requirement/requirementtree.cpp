// Requirement: the child list (packages hanging under the requirement, then its child
// requirements), completing listed children, the hierarchy counter and the parent walks.
#include <charconv>
#include <optional>
#include <pugixml.hpp>
#include <unordered_set>

#include "elementlist/elementlist.h"
#include "idcounter/taggedcounter.h"
#include "idcounter/toolquery.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "requirement/projectsettings.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// Builds the list of packages and requirements below a requirement, and uses that list to pass
// trash and lock states down the tree. The list is read once, from pre-read IDs where there are
// any and otherwise from the tool, and then stays in ChildListCache, which the recursive setters
// also walk. Questions about ancestors go the other way, along parent handles or the Parent_ID
// column of t_package. The number for the next child is kept in a tagged value of the element, so
// drawing a number also means storing its successor.
constexpr int kDefaultTypeText = 66;
// AddRelation's flag for the relation to the parent.
constexpr int32_t kParentRelationFlag = 16;

}  // namespace

com::ComPtr<_ElementList> Requirement::GetChildList() {
  return Guard(Handler{"Requirement::GetChildList", &LastError_}, com::ComPtr<_ElementList>(), [&] {
    // Later calls share this one list object, reduced first unless NoReduce is set, and the tool
    // is not asked again.
    if (ChildListCache) {
      if (!Globals().NoReduce) ChildListCache->Reduce();
      LastError_.Clear();
      return com::ComPtr<_ElementList>(ChildListCache);
    }
    ChildListCache = com::MakeCom<ElementList>();
    ChildListCache->Initialize(TLAID);
    ElementList& list = *ChildListCache;

    // Packages whose PRGUID names this requirement, in the order of the holding package's children.
    auto holder = dynamic_cast<Package*>(
        DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, ParentPackageToolID)).Get());
    // Each ID is paired with its tool object where one is already at hand; pre-read IDs carry
    // null, and RegisteredPackage then has only the ID to go by.
    std::vector<std::pair<int32_t, com::ComPtr<tool::IPackage>>> childPackages;
    // An empty array still counts as pre-read and means no packages. Only a missing holder or a
    // value that is no array leads to the tool.
    com::Variant preRead = holder ? holder->get_m_ChildPack() : com::Variant();
    if (preRead.IsArray()) {
      for (const com::Variant& id : preRead.Array()) childPackages.emplace_back(id.ToInt32(), nullptr);
    } else {
      if (!Element) {
        TraceLog("Requirement::GetChildList WARN 4 " + std::to_string(ParentPackageToolID) + " " +
                 std::to_string(ToolKeyOf(TLAID)));
        // Called for its effect on Element, which is dereferenced directly below.
        ToolElement();
      }
      com::ComPtr<tool::ICollection> packages =
          Repository().GetPackageByID(Element->get_PackageID())->get_Packages();
      packages->Refresh();
      for (int32_t i = 0, n = packages->get_Count(); i < n; ++i) {
        auto package = packages->GetAt(i).As<tool::IPackage>();
        childPackages.emplace_back(package->get_PackageID(), package);
      }
    }
    for (auto& [id, toolPackage] : childPackages) {
      com::ComPtr<Package> package = RegisteredPackage(id, toolPackage);
      // The candidates are all the packages of the holding package, including those that belong to
      // other requirements or to none. The test for an empty tag keeps the latter from matching a
      // requirement whose own GUID is empty.
      std::string prguid = package->GetTagValue("PRGUID");
      if (!prguid.empty() && prguid == GUID)
        list.Add(com::ComPtr<com::IDispatch>(static_cast<_Package*>(package.Get())));
    }

    // Child requirements.
    std::vector<std::pair<int32_t, com::ComPtr<tool::IElement>>> children;
    if (PreReadChildIDs.IsArray()) {
      for (const com::Variant& id : PreReadChildIDs.Array()) children.emplace_back(id.ToInt32(), nullptr);
    } else {
      if (!Element) {
        TraceLog("Requirement::GetChildList WARN 5");
        ToolElement();
      }
      com::ComPtr<tool::ICollection> elements = Element->get_Elements();
      elements->Refresh();
      for (int32_t i = 0, n = elements->get_Count(); i < n; ++i) {
        auto child = elements->GetAt(i).As<tool::IElement>();
        // The tool returns child elements of every kind, so they are filtered by type here;
        // pre-read IDs are taken as they come.
        if (child && IsTargetObjectType(child->get_Type())) children.emplace_back(child->get_ElementID(), child);
      }
    }
    // Requirements are added after the packages, so the list keeps packages first.
    for (auto& [id, element] : children) ListRequirement(list, id, element, nullptr, true);
    LastError_.Clear();
    return com::ComPtr<_ElementList>(ChildListCache);
  });
}

// Fills an empty ID, type and category. Only the ID and the type count as changes that need the
// full save; the category is written to its tag at once and does not set the flag.
void Requirement::FillMissingDefaults() {
  // A read-only project is shown as it is stored: nothing is drawn, added or saved.
  const bool readOnly = Globals().FileReadOnly;
  bool changed = false;
  const com::ComPtr<com::IDispatch>& counter = Globals().CurrentAutoIDCounter;
  if (!readOnly && RequirementID.empty() && counter && valdo::com::GetProperty(counter.Get(), "Enabled").ToBool()) {
    RequirementID = valdo::com::CallMethod(counter.Get(), "CountUP",
                                           {com::Variant(com::ComPtr<com::IDispatch>(static_cast<_Requirement*>(this)))})
                        .ToString();
    changed = true;
  }
  // This also runs for a read-only project, where the text stays in memory because the save below
  // is skipped.
  if (Globals().DefaultTypePresent && RequirementType.empty()) {
    RequirementType = Globals().LocalizedTextTable[kDefaultTypeText];
    changed = true;
  }
  if (!readOnly && GetTagValue("RequirementCategory").empty()) {
    // A refused write (a read-only file, another user's lock) must not cost the caller its list.
    GuardStep(Handler{"Requirement::FillMissingDefaults"},
              [&] { AddTagDirectly("RequirementCategory", "String", get_RequirementCategoryName()); });
  }
  // The save is reached by name; a failed save is logged and the list still comes back.
  if (changed && !readOnly) {
    GuardStep(Handler{"Requirement::FillMissingDefaults"}, [&] {
      valdo::com::CallMethod(static_cast<_Requirement*>(this), "UpdateWithRelation", {com::Variant(false)});
    });
  }
}

namespace {

constexpr const char* kChildCounterTag = "AutoIDCounter";

// Refreshes first, so that a counter stored by another route than this collection is seen. The
// result is null when the element has no counter yet.
com::ComPtr<tool::ITaggedValue> ChildCounterTag(tool::ICollection& values) {
  values.Refresh();
  return values.GetByName(kChildCounterTag).As<tool::ITaggedValue>();
}

}  // namespace

// The result is 1 both when there is no tag and when reading fails. The whole text has to be a
// number: "7" gives 7, while "7a" stops at the "a", raises inside the guard and ends as 1.
int32_t Requirement::GetChildAutoIDCounter() {
  return Guard(Handler{"Requirement::GetChildAutoIDCounter"}, int32_t{1}, [&] {
    com::ComPtr<tool::ITaggedValue> tag = ChildCounterTag(*ToolElement().get_TaggedValues());
    if (!tag) return int32_t{1};
    std::string text = tag->get_Value();
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) Raise(kErrTypeMismatch);
    return value;
  });
}

// A number whose successor could not be stored is not handed out: the next child would get
// it again. The failure is logged and then reaches the ID scheme's caller.
int32_t Requirement::GetChildAutoIDCountUP() {
  std::optional<int32_t> drawnOnFile;
  // Guard keeps a failure from leaving its block, so the failure is copied here and raised again
  // once the guard has returned.
  Failure failed;
  bool stored = Guard(
      Handler{"Requirement::GetChildAutoIDCountUP"}, false,
      [&] {
        // A text that is no number counts as 1, as the reading of the counter has it.
        auto number = [](const std::string& text) {
          int32_t value = 0;
          auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
          if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return int32_t{1};
          return value;
        };
        // Gives the text to store after the current one: "4" becomes "5", and an empty text counts
        // as 1 and becomes "2". The largest int32_t is refused before the addition, which would
        // overflow.
        auto next = [&](const std::string& current) {
          int32_t n = number(current);
          if (n == INT32_MAX) Raise(kErrOverflow);
          return std::to_string(n + 1);
        };
        // No answer from Draw is not an error: drawnOnFile stays empty and the tool route below
        // takes over.
        if (std::optional<std::string> drawn = TaggedCounter::Draw(ToolElement().get_ElementID(), kChildCounterTag, "", next))
          drawnOnFile = number(*drawn);
        return true;
      },
      [&](const Failure& failure) { failed = failure; });
  if (!stored) Raise(failed.number, failed.description);
  if (drawnOnFile) return *drawnOnFile;

  // No file to draw on: through the tool.
  int32_t n = GetChildAutoIDCounter();
  // With a stored 4, the tag becomes 5 and 4 is returned. Without a tag, n is 1, a tag holding 2
  // is added and 1 is returned.
  stored = Guard(
      Handler{"Requirement::GetChildAutoIDCountUP"}, false,
      [&] {
        if (n == INT32_MAX) Raise(kErrOverflow);
        com::ComPtr<tool::ICollection> values = ToolElement().get_TaggedValues();
        com::ComPtr<tool::ITaggedValue> tag = ChildCounterTag(*values);
        if (!tag) tag = values->AddNew(kChildCounterTag, "TaggedValue").As<tool::ITaggedValue>();
        if (!tag) Raise(kErrObjectNotSet);
        tag->put_Value(std::to_string(n + 1));
        // The tool reports a refused write by returning false, which has to become an error here
        // or n would be handed out without its successor stored.
        if (!tag->Update()) Raise(1, tag->GetLastError());
        return true;
      },
      [&](const Failure& failure) { failed = failure; });
  if (!stored) Raise(failed.number, failed.description);
  return n;
}

// Removes every tag of that name. With none left, the next reading of the counter gives 1 again.
void Requirement::ClearChildAutoIDCounter() {
  com::ComPtr<tool::ICollection> values = ToolElement().get_TaggedValues();
  values->Refresh();
  for (int32_t i = values->get_Count() - 1; i >= 0; --i)
    if (values->GetAt(i).As<tool::ITaggedValue>()->get_Name() == kChildCounterTag) values->DeleteAt(i, false);
}

// GetChildList reports failure as a null list with LastError_ set; this turns it back into an
// error, so that a recursive change does not take an unreadable list for an empty one.
_ElementList& Requirement::ChildListOrRaise() {
  if (!GetChildList()) Raise(kErrObjectNotSet, LastError_.Text());
  return *ChildListCache;
}

void Requirement::SetInTrashRecursive(int16_t state) {
  ForEachChild(
      ChildListOrRaise(), [&](Requirement& r) { r.SetInTrashRecursive(state); },
      [&](Package& p) { p.SetInTrashRecursive(state); });
  // Set after the children, with the same values that IsInTrash caches, so a later question is
  // answered without walking the parents.
  InTrashState = state;
}

// With packagesOnly, child requirements are not entered and this requirement keeps its own lock;
// only the packages listed directly under it receive the call.
void Requirement::SetLockedRecursive(bool locked, bool packagesOnly) {
  ForEachChild(
      ChildListOrRaise(),
      [&](Requirement& r) {
        if (!packagesOnly) r.SetLockedRecursive(locked, false);
      },
      [&](Package& p) { p.SetLockedRecursive(locked, packagesOnly); });
  if (packagesOnly) return;
  // The lock is set on the tool's element and on this object, so that both agree.
  ToolElement().put_Locked(locked);
  put_IsLocked(locked);
}

void Requirement::SetUserLockRecursive(bool lock) {
  ForEachChild(
      ChildListOrRaise(), [&](Requirement& r) { r.SetUserLockRecursive(lock); },
      [&](Package& p) { p.SetUserLockRecursive(lock); });
  // The tool's answer is not looked at; a call that fails raises.
  if (lock)
    ToolElement().ApplyUserLock();
  else
    ToolElement().ReleaseUserLock();
}

int32_t Requirement::GetParentRequirementTlaid() { return NearestRequirementAbove(ParentTLAID); }

// The chain of parent handles is walked here rather than handed from object to object, so that
// a damaged tree whose chain comes back on itself ends the walk.
bool Requirement::IsSelfOrParentTLAID(int32_t tlaid) {
  // A handle of 0 stands for the root package.
  if (tlaid == 0) tlaid = Globals().RootPackageTLAID;
  return IsSelfOrAncestor(TLAID, ParentTLAID, tlaid);
}

// The start package itself counts as a match. With parents 9, 5, 3 and start 9, candidate 3 is
// found on the third pass. A candidate of 0 gives false, since the walk ends at 0 before
// comparing.
bool Requirement::IsParentPackageTLID(int32_t candidate, int32_t start) {
  std::unordered_set<int32_t> seen;
  for (int32_t p = start; p != 0;) {
    if (p == candidate) return true;
    // A package met twice means the parents form a ring, which would otherwise keep this loop
    // running forever.
    if (!seen.insert(p).second) Raise(kErrOverflow, "The package " + std::to_string(p) + " is its own ancestor");
    std::string sql = "select Parent_ID from t_package where Package_ID = " + std::to_string(p);
    bool parsed = false;
    GlobalFunctions::QueryResult result = ToolQuery(sql, parsed);
    if (!parsed) {
      TraceLog("TLManager::IsParentPackageTLID XML parse Error");
      // False is also the answer when the query result can't be parsed; only LastError_ tells this
      // from a real "no".
      LastError_.Set("XML parse Error");
      return false;
    }
    pugi::xml_node row = result ? result.Data().first_child() : pugi::xml_node();
    // A package without a row ends the walk just as a Parent_ID of 0 does.
    p = row ? ColumnInt(row, 0) : 0;
  }
  return false;
}

// In SysML mode the relation goes to the direct parent, whether package or requirement, except a
// top package. Otherwise it goes to the nearest requirement above. Having nothing to relate to
// counts as success.
bool Requirement::AddParentRelation() {
  int32_t opposite = 0;
  if (Globals().SysMLMode) {
    opposite = ParentTLAID;
    // The handle carries its object type in the masked bits, so packages are told apart without
    // loading the object.
    if ((opposite & kObjectTypeMask) == TypePackage) {
      auto* package = dynamic_cast<Package*>(DataFactory::GetByTLAID(opposite).Get());
      if (!package) Raise(kErrObjectNotSet);
      if (package->GetIsTopPackage()) opposite = 0;
    }
  } else {
    opposite = GetParentRequirementTlaid();
  }
  if (opposite == 0) return true;
  return AddRelation(opposite, kParentRelationFlag);
}

bool Requirement::IsInTrash() {
  return Guard(
      Handler{"Requirement::IsInTrash", &LastError_}, false,
      [&] {
        // 0 means not yet known, 1 in the trash and -1 not in it, so a "no" is remembered too. A
        // failure puts back 0, and the next call works it out again.
        if (InTrashState == 0) InTrashState = IsSelfOrParentTLAID(Globals().TrashPackageTLAID) ? 1 : -1;
        return InTrashState == 1;
      },
      [&](const Failure&) { InTrashState = 0; });
}

}  // namespace tessaly
