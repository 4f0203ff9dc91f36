// The hierarchical scheme: top-level IDs from the master counter option, child IDs from the
// parent requirement's own child counter.
#include "idcounter/autoidschemes.h"

#include <optional>

#include "idcounter/counteroptions.h"
#include "idcounter/taggedcounter.h"
#include "manager/datafactory.h"
#include "manager/errorhandler.h"
#include "refdata/countertext.h"
#include "requirement/requirement.h"
#include "tessaly/types.h"

namespace tessaly {

namespace {

// Stored option names: part of the project format.
constexpr const char* kMasterCounterOption = "IDHierarchyMasterCounter";
constexpr const char* kSeparatorOption = "IDHierarchySeparator";
constexpr const char* kChildFormatOption = "IDHierarchyChildFormat";
constexpr const char* kDefaultMasterCounter = "001";
constexpr const char* kDefaultSeparator = "-";
constexpr const char* kDefaultChildFormat = "0";

// An option that is not set and a read without a manager both arrive here as empty text, so the
// constructor works in either case and ends with the default texts.
std::string OrDefault(std::string text, const char* fallback) { return text.empty() ? fallback : text; }

// Counts characters, not bytes: a UTF-8 continuation byte (binary 10xxxxxx) is skipped, so "000"
// counts 3 and two full-width zeros, six bytes long, count 2.
size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The reference carries no ownership: the local pointer gives up its count on return, so another
// holder must keep the requirement alive while the caller uses it. A handle that leads to another
// kind of object raises just like one without an object.
Requirement& RequirementAt(int32_t tlaid) {
  com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(tlaid);
  auto* requirement = dynamic_cast<Requirement*>(object.Get());
  if (!requirement) Raise(kErrObjectNotSet);
  return *requirement;
}

// A package handle is replaced by the requirement its subtree hangs under (0 for none).
int32_t ResolveParent(int32_t tlaid) {
  // Only a package handle needs the lookup; a requirement handle and 0 (top level) come back
  // unchanged.
  if (tlaid == 0 || (tlaid & kObjectTypeMask) != TypePackage) return tlaid;
  com::ComPtr<com::IDispatch> package = DataFactory::GetByTLAID(tlaid);
  if (!package) Raise(kErrObjectNotSet);
  return valdo::com::CallMethod(package.Get(), "GetParentRequirementTlaid").ToInt32();
}

}  // namespace

AutoIDCounterByHierarchy::AutoIDCounterByHierarchy() {
  ReadMasterCounter();
  HierarchySeparator = OrDefault(CounterOptions::DirectReadOption(kSeparatorOption), kDefaultSeparator);
  HierarchyChildFormat = OrDefault(CounterOptions::DirectReadOption(kChildFormatOption), kDefaultChildFormat);
}

// Overwrites the text held in the object, so a value put but not yet saved is lost by this call.
void AutoIDCounterByHierarchy::ReadMasterCounter() {
  HierarchyMasterCounter = OrDefault(CounterOptions::DirectReadOption(kMasterCounterOption), kDefaultMasterCounter);
}

void AutoIDCounterByHierarchy::SaveMasterCounter() {
  // An empty text is replaced before the write, so the object and the stored option agree on
  // "001".
  if (HierarchyMasterCounter.empty()) HierarchyMasterCounter = kDefaultMasterCounter;
  CounterOptions::SetOption(kMasterCounterOption, HierarchyMasterCounter);
}

// Of HierarchyChildFormat only the length counts: "000" and "abc" both pass the width 3 to
// FormatCounter. The parent's ID is put in front as it is, so a child of a child carries the whole
// chain of numbers.
std::string AutoIDCounterByHierarchy::FormatHierarchyID(const std::string& parentID, int32_t childNumber) const {
  return parentID + HierarchySeparator + FormatCounter(childNumber, CharacterCount(HierarchyChildFormat));
}

// Shows the next ID without storing a following one, unlike CountUpHierarchy. The category name
// plays no part in this scheme.
std::string AutoIDCounterByHierarchy::GetNewCounter(int32_t ParentTLAID, const std::string&) {
  int32_t parent = ResolveParent(ParentTLAID);
  if (parent != 0) {
    Requirement& requirement = RequirementAt(parent);
    return FormatHierarchyID(requirement.GetInnerRequirementID(), requirement.GetChildAutoIDCounter());
  }
  // Another user may have drawn since the last read, so the text held here can be behind the
  // stored one.
  ReadMasterCounter();
  return HierarchyMasterCounter;
}

// For the top level the stored text itself is the ID handed out, and its successor is what gets
// stored. With an empty option the caller receives "001" and the option receives what DrawCounter
// gives as next after "001".
std::string AutoIDCounterByHierarchy::CountUpHierarchy(int32_t parentTLAID) {
  if (parentTLAID != 0) {
    Requirement& requirement = RequirementAt(parentTLAID);
    // Drawn in a statement of its own, so the child counter has moved before the parent's ID is
    // read; as two arguments of one call their order would be unspecified.
    int32_t n = requirement.GetChildAutoIDCountUP();
    return FormatHierarchyID(requirement.GetInnerRequirementID(), n);
  }
  // A master counter that was not stored would hand out the same ID again.
  auto next = [](const std::string& drawn) {
    // A text for which DrawCounter names no successor starts over at the default, so the option is
    // not left empty.
    std::string following = DrawCounter(drawn).next;
    return following.empty() ? std::string(kDefaultMasterCounter) : following;
  };
  // Applied both inside the draw and to its result below; otherwise an empty option would be
  // advanced from "001" while the caller received an empty ID.
  auto orDefault = [](const std::string& stored) { return OrDefault(stored, kDefaultMasterCounter); };
  if (std::optional<std::string> stored =
          TaggedCounter::DrawOption(kMasterCounterOption, "", [&](const std::string& s) { return next(orDefault(s)); })) {
    std::string drawn = orDefault(*stored);
    // Computed again from the same drawn text, so the member matches what the draw has written.
    HierarchyMasterCounter = next(drawn);
    CounterOptions::KeepInCache(kMasterCounterOption, HierarchyMasterCounter);
    return drawn;
  }
  // No file to draw on: through the tool.
  ReadMasterCounter();
  // Copied before the member advances, since the old text is the ID to return. When the write
  // fails the member is already one ahead, which does no harm to the next draw: it begins by
  // reading the option again.
  std::string drawn = HierarchyMasterCounter;
  HierarchyMasterCounter = next(drawn);
  if (!CounterOptions::SetOption(kMasterCounterOption, HierarchyMasterCounter))
    Raise(1, "The option " + std::string(kMasterCounterOption) + " could not be stored");
  return drawn;
}

std::string AutoIDCounterByHierarchy::CountUP(com::ComPtr<com::IDispatch> req) {
  if (!req) Raise(kErrObjectNotSet);
  return CountUpHierarchy(valdo::com::CallMethod(req.Get(), "GetParentRequirementTlaid").ToInt32());
}

// Both ends are resolved before they are compared, so a move between two packages under the same
// requirement, or between two top-level packages (both 0), returns "" and uses up no number.
// Otherwise the ID is drawn under the new parent at once.
std::string AutoIDCounterByHierarchy::GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) {
  int32_t from = ResolveParent(oldParentTLAID);
  int32_t to = ResolveParent(newParentTLAID);
  if (from == to) return {};
  return CountUpHierarchy(to);
}

// Writes the master counter as the object holds it, without reading it first. A caller that has
// not put a new value must call ReadMasterCounter before this, or numbers drawn elsewhere
// meanwhile are set back.
void AutoIDCounterByHierarchy::Update() {
  SaveMasterCounter();
  if (HierarchySeparator.empty()) HierarchySeparator = kDefaultSeparator;
  if (HierarchyChildFormat.empty()) HierarchyChildFormat = kDefaultChildFormat;
  CounterOptions::SetOption(kSeparatorOption, HierarchySeparator);
  CounterOptions::SetOption(kChildFormatOption, HierarchyChildFormat);
}

const com::DispatchTable<AutoIDCounterByHierarchy>& AutoIDCounterByHierarchy::Table() {
  using T = AutoIDCounterByHierarchy;
  using Id = AutoIDCounterByHierarchyDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  // Built on the first call and shared by every instance afterwards.
  static const com::DispatchTable<T> table{
      com::Property("HierarchyMasterCounter", id(Id::HierarchyMasterCounter), &T::get_HierarchyMasterCounter,
                    &T::put_HierarchyMasterCounter),
      com::Property("HierarchySeparator", id(Id::HierarchySeparator), &T::get_HierarchySeparator,
                    &T::put_HierarchySeparator),
      com::Property("HierarchyChildFormat", id(Id::HierarchyChildFormat), &T::get_HierarchyChildFormat,
                    &T::put_HierarchyChildFormat),
      com::Method("GetNewCounter", id(Id::GetNewCounter), &T::GetNewCounter),
      com::Method("CountUP", id(Id::CountUP), &T::CountUP),
      com::Method("GetRenumberedID", id(Id::GetRenumberedID), &T::GetRenumberedID),
      com::Method("Update", id(Id::Update), &T::Update),
  };
  return table;
}

}  // namespace tessaly
