/*
 * Holds the history of one requirement as a vector of entries. Initialize fills it from the
 * element's constraints, with a creation entry in front when a create user is known, and GetAt,
 * EntryAt and Count read it. AddNew appends to the same vector and depends on what Initialize
 * left: the constraint collection, or at least the parent handle to find it again. Errors raised
 * inside Guard end the call with the fallback value passed to it.
 */
#include "history/requirementloglist.h"

#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "modeltool/collection.h"
#include "package/treeaccess.h"
#include "tessaly/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

constexpr const char* kEntryNamePrefix = "RequirementLog";

// Raises instead of returning null, so callers can dereference the result at once.
com::ComPtr<tool::IElement> ElementOf(int32_t tlaid) {
  com::ComPtr<tool::IElement> element = Repository().GetElementByID(ToolKeyOf(tlaid));
  if (!element) Raise(kErrObjectNotSet);
  return element;
}

}  // namespace

com::ComPtr<_RequirementLog> RequirementLogList::GetAt(int32_t index) {
  return Guard(Handler{"RequirementLogList::GetAt", &LastError_}, com::ComPtr<_RequirementLog>(), [&] {
    const int32_t count = static_cast<int32_t>(Entries.size());
    // The index equal to the count gives a quiet null. With two entries, 0 and 1 return them, 2
    // returns null, and -1 and 3 raise.
    if (index == count) return com::ComPtr<_RequirementLog>();
    if (index < 0 || index > count) Raise(kErrSubscript);
    LastError_.Clear();
    return com::ComPtr<_RequirementLog>(Entries[index]);
  });
}

RequirementLog* RequirementLogList::EntryAt(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(Entries.size()) ? Entries[index].Get() : nullptr;
}

int32_t RequirementLogList::Count() {
  LastError_.Clear();
  return static_cast<int32_t>(Entries.size());
}

com::ComPtr<_RequirementLog> RequirementLogList::AddNew() {
  return Guard(Handler{"RequirementLogList::AddNew", &LastError_}, com::ComPtr<_RequirementLog>(), [&] {
    auto entry = com::MakeCom<RequirementLog>();
    // Appended before it is named, so the number counts the entry itself: after a lone creation
    // entry the new one becomes RequirementLog2.
    Entries.push_back(entry);
    com::ComPtr<tool::ICollection> constraints = Constraints ? Constraints : ElementOf(ParentTLAID)->get_Constraints();
    entry->AttachNewConstraint(*constraints, kEntryNamePrefix + std::to_string(Entries.size()));
    LastError_.Clear();
    return com::ComPtr<_RequirementLog>(entry);
  });
}

bool RequirementLogList::Initialize(int32_t parentTLAID) { return InitializeOver(parentTLAID, nullptr); }

bool RequirementLogList::InitializeOver(int32_t parentTLAID, const com::ComPtr<tool::IElement>& held) {
  return Guard(Handler{"RequirementLogList::Initialize", &LastError_}, false, [&] {
    ParentTLAID = parentTLAID;
    Entries.clear();
    // A held element is used only if its ID belongs to the handle; otherwise the element is looked
    // up.
    com::ComPtr<tool::IElement> element =
        held && held->get_ElementID() == ToolKeyOf(parentTLAID) ? held : ElementOf(parentTLAID);
    auto requirement = DataFactory::GetByTLAID(parentTLAID).As<_Requirement>();
    if (!requirement) Raise(kErrObjectNotSet);
    std::string createUser = requirement->get_CreateUser();
    if (!createUser.empty()) {
      auto creation = com::MakeCom<RequirementLog>();
      creation->put_Revision(1);
      creation->put_ParentTLAID(parentTLAID);
      creation->put_ModifiedDate(element->get_Created().ToDate());
      creation->put_ModifiedUser(createUser);
      Entries.push_back(std::move(creation));
    }
    // Dropped before reading and set again only after the last constraint was read, so a failure
    // half-way never leaves AddNew with the collection of an earlier element.
    Constraints.Reset();
    com::ComPtr<tool::ICollection> constraints = element->get_Constraints();
    // Every constraint becomes an entry, whatever its name or origin.
    for (int32_t i = 0, n = constraints->get_Count(); i < n; ++i) {
      auto entry = com::MakeCom<RequirementLog>();
      entry->SetAttributes(constraints->GetAt(i).As<tool::IConstraint>());
      Entries.push_back(std::move(entry));
    }
    Constraints = std::move(constraints);
    LastError_.Clear();
    return true;
  });
}

const com::DispatchTable<RequirementLogList>& RequirementLogList::Table() {
  using Id = RequirementLogListDispId;
  using L = RequirementLogList;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  static const com::DispatchTable<RequirementLogList> table{
      com::Method("GetAt", id(Id::GetAt), &L::GetAt),
      com::Method("Count", id(Id::Count), &L::Count),
      com::Method("GetLastError", id(Id::GetLastError), &L::GetLastError),
      com::Method("AddNew", id(Id::AddNew), &L::AddNew),
      com::Method("Initialize", id(Id::Initialize), &L::Initialize),
  };
  return table;
}

}  // namespace tessaly
