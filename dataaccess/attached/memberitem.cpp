/*
 * Keeps the people assigned to a requirement as resource assignments of its model element.
 * MemberItemList fills its slots from the element's assignments, and each MemberItem copies the
 * values of one, changes them through setters and stores them in Update. An item's handle is keyed
 * by element ID, person and role together, so a change of either must move the key. Initialize
 * stores the element ID that AddNew and both deletes rely on, so it has to come first.
 */
#include "attached/memberitem.h"

#include "manager/savebatch.h"
#include "attached/itemkeys.h"
#include "attached/keyedfill.h"
#include "attached/toolobjects.h"
#include "idmap/idfuctory.h"
#include "requirement/datetext.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// A resource assignment's members, as the tool names them.
constexpr std::string_view kResource = "Resource";
constexpr std::string_view kRole = "Role";
constexpr std::string_view kTime = "Time";
constexpr std::string_view kAssignmentNotes = "Notes";
constexpr std::string_view kPercentComplete = "PercentComplete";
constexpr std::string_view kDateEnd = "DateEnd";
constexpr std::string_view kDateStart = "DateStart";
constexpr std::string_view kExpectedHours = "ExpectedHours";
constexpr std::string_view kActualHours = "ActualHours";
constexpr std::string_view kIdentity = "ResourceID";

com::ComPtr<tool::ICollection> AssignmentsOf(int32_t elementId) {
  com::ComPtr<tool::ICollection> assignments = ToolObject::Element(elementId)->get_Resources();
  // Raised here because callers dereference the collection without a check of their own.
  if (!assignments) Raise(kErrObjectNotSet);
  return assignments;
}

// Reads from the entry the same key SetAttributes builds from its copies: element 42, "Team A" and
// "Tester" give "42##Team A##Tester". If the two differed, a filled list would not find the items
// already registered.
std::string AssignmentKey(int32_t elementId, com::IDispatch* assignment) {
  return ItemKeys::OfMember(elementId, ToolObject::Text(assignment, kResource), ToolObject::Text(assignment, kRole));
}

}  // namespace

// One guarded step covers all reads, so the first that raises leaves the later fields and the
// handle as they were.
void MemberItem::SetAttributes(com::ComPtr<com::IDispatch> assignment, int32_t requirementElementId) {
  GuardStep(Handler{"MemberItem::SetAttributes", &last_}, [&] {
    if (!assignment) Raise(kErrObjectNotSet);
    assignment_ = assignment;
    com::IDispatch* a = assignment.Get();
    name_ = ToolObject::Text(a, kResource);
    role_ = ToolObject::Text(a, kRole);
    // A tool that keeps no effort or dates of an assignment reads them as none.
    time_ = ToolObject::OptionalLong(a, kTime);
    notes_ = ToolObject::Text(a, kAssignmentNotes);
    percentComplete_ = ToolObject::OptionalLong(a, kPercentComplete);
    dateEnd_ = ToolObject::OptionalDate(a, kDateEnd);
    dateStart_ = ToolObject::OptionalDate(a, kDateStart);
    expectedHours_ = ToolObject::OptionalLong(a, kExpectedHours);
    actualHours_ = ToolObject::OptionalLong(a, kActualHours);
    requirementTlaid_ = ItemKeys::Requirement(requirementElementId);
    // Made only after person and role are read, since both are part of the key. The same person
    // may thus be assigned twice to one requirement under two roles.
    tlaid_ = IDFuctory::NewTLAID(TypeMember, ItemKeys::OfMember(requirementElementId, name_, role_));
    last_.Clear();
  });
}

bool MemberItem::Update() {
  return Guard(
      Handler{"MemberItem::Update", &last_}, false,
      InOneWrite([&] {
        if (!assignment_) Raise(kErrObjectNotSet);
        com::IDispatch* a = assignment_.Get();
        ToolObject::Put(a, kResource, com::Variant(name_));
        ToolObject::Put(a, kRole, com::Variant(role_));
        ToolObject::Put(a, kTime, com::Variant(time_));
        ToolObject::Put(a, kAssignmentNotes, com::Variant(notes_));
        ToolObject::Put(a, kPercentComplete, com::Variant(percentComplete_));
        // Variant::Date marks the number as a date; a plain Variant of a double would reach the
        // tool as a mere number.
        ToolObject::Put(a, kDateEnd, com::Variant::Date(dateEnd_));
        ToolObject::Put(a, kDateStart, com::Variant::Date(dateStart_));
        ToolObject::Put(a, kExpectedHours, com::Variant(expectedHours_));
        ToolObject::Put(a, kActualHours, com::Variant(actualHours_));
        ToolObject::Save(a);
        // The key follows the save, so a save that raises leaves the handle on the old key.
        // Changing the role from "Tester" to "Lead" moves it from "42##Team A##Tester" to
        // "42##Team A##Lead".
        const std::string key = ItemKeys::OfMember(ItemKeys::NumberOf(requirementTlaid_), name_, role_);
        if (tlaid_ == 0) {
          tlaid_ = IDFuctory::NewTLAID(TypeMember, key);
        } else {
          IDFuctory::SetTLID(tlaid_, key);
        }
        // Comes after the handle is settled, so that the item is registered with a handle that
        // already has its new key.
        DataFactory::RegisterObject(AsDispatch());
        last_.Clear();
        return true;
      }),
      ToolObject::DuplicateAs(last_, "MSG:566"));
}

const com::DispatchTable<MemberItem>& MemberItem::Table() {
  using M = MemberItem;
  // The handle and the requirement's handle have no setter, so clients can only read them; Update
  // alone changes what the item's handle maps to.
  static const com::DispatchTable<MemberItem> table{
      com::Property("Name", 1, &M::get_Name, &M::put_Name),
      com::Property("Role", 2, &M::get_Role, &M::put_Role),
      com::Property("Time", 3, &M::get_Time, &M::put_Time),
      com::Property("Notes", 4, &M::get_Notes, &M::put_Notes),
      com::Property("PercentComplete", 5, &M::get_PercentComplete, &M::put_PercentComplete),
      com::Property("DateStart", 6, &M::get_DateStart, &M::put_DateStart),
      com::Property("DateEnd", 7, &M::get_DateEnd, &M::put_DateEnd),
      com::Property("ExpectedHours", 8, &M::get_ExpectedHours, &M::put_ExpectedHours),
      com::Property("ActualHours", 9, &M::get_ActualHours, &M::put_ActualHours),
      com::Property("RequirementTlaid", 10, &M::get_RequirementTlaid),
      com::Property("TLAID", 11, &M::get_TLAID),
      com::Method("Update", 12, &M::Update),
      com::Method("GetLastError", 13, &M::GetLastError),
  };
  return table;
}

bool MemberItemList::Initialize(int32_t elementID) {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    elementId_ = elementID;
    com::ComPtr<tool::ICollection> assignments = AssignmentsOf(elementID);
    assignments->Refresh();
    // The key function always answers, so every assignment gets a slot, unlike the file list,
    // which passes some entries over. Items already registered are reused with their unsaved
    // changes.
    FillByHandles(slots_, *assignments, elementID, TypeMember,
                  [&](com::IDispatch* a) { return std::optional<std::string>(AssignmentKey(elementID, a)); });
    slots_.Last().Clear();
    return true;
  });
}

com::ComPtr<_MemberItem> MemberItemList::AddNew(const std::string& name) {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_MemberItem>(), [&] {
    com::ComPtr<MemberItem> item = AppendNewEntry(slots_, *AssignmentsOf(elementId_), elementId_, name, "");
    // These values go into the item only; the caller has to call Update to store them.
    item->put_Time(0);
    // One reading of the clock serves both dates, so a new assignment starts and ends at exactly
    // the same moment.
    const double now = NowOleDate();
    item->put_DateEnd(now);
    item->put_DateStart(now);
    slots_.Last().Clear();
    return com::ComPtr<_MemberItem>(item);
  });
}

// The slot's assignment is found in the refreshed collection by its own ID, so a delete after
// other deletes (or after additions) removes that assignment and no other.
bool MemberItemList::Delete(int32_t index) {
  const std::string where = slots_.Where("Delete");
  return Guard(slots_.On(where), false, [&] {
    MemberItem* item = slots_.At(index);
    if (!item) Raise(kErrSubscript);
    // Asked of the item's own entry, so edits to the name or role that are not saved yet cannot
    // lead to another assignment.
    const int32_t id = ToolObject::Long(item->Assignment(), kIdentity);
    com::ComPtr<tool::ICollection> assignments = AssignmentsOf(elementId_);
    assignments->Refresh();
    for (int32_t i = 0; i < assignments->get_Count(); ++i) {
      // An ID of 0 would match any other entry without one, so it matches nothing.
      if (id != 0 && ToolObject::Long(ToolObject::EntryAt(*assignments, i).Get(), kIdentity) == id) {
        assignments->DeleteAt(i, false);
        break;
      }
    }
    // The slot is emptied even when no stored assignment was found, and the call still answers
    // true; one that is already gone is no error here.
    slots_.Empty(index);
    slots_.Last().Clear();
    return true;
  });
}

// Deletes every assignment of this person in this role, not just the first; both texts must match
// exactly, including case.
bool MemberItemList::DeleteByName(const std::string& name, const std::string& role) {
  const std::string where = slots_.Where("DeleteByName");
  return Guard(slots_.On(where), false, [&] {
    com::ComPtr<tool::ICollection> assignments = AssignmentsOf(elementId_);
    assignments->Refresh();
    // The count is taken once and the index runs on after a delete, so the loop relies on DeleteAt
    // with false leaving the other entries at their positions.
    const int32_t count = assignments->get_Count();
    for (int32_t i = 0; i < count; ++i) {
      com::ComPtr<com::IDispatch> a = ToolObject::EntryAt(*assignments, i);
      if (ToolObject::Text(a.Get(), kResource) == name && ToolObject::Text(a.Get(), kRole) == role)
        assignments->DeleteAt(i, false);
    }
    for (int32_t i = 0; i < slots_.Size(); ++i) {
      MemberItem* item = slots_.At(i);
      // Emptied slots hold no item and are skipped. The comparison uses the item's current copies,
      // so a name or role changed but not saved decides here.
      if (item && item->get_Name() == name && item->get_Role() == role) {
        // The handle goes first, while the slot still holds the item that knows it.
        IDFuctory::RemoveTLAID(item->get_TLAID());
        slots_.Empty(i);
      }
    }
    slots_.Last().Clear();
    // True also when nothing matched, whereas FileItemList::DeleteByName answers false in that
    // case.
    return true;
  });
}

const com::DispatchTable<MemberItemList>& MemberItemList::Table() {
  using L = MemberItemList;
  // DeleteByName takes name and role, as a name alone does not single out an assignment. Clients
  // may hold on to the numbers, so a new method needs an unused one.
  static const com::DispatchTable<MemberItemList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Initialize", 5, &L::Initialize),
      com::Method("Delete", 6, &L::Delete),
      com::Method("DeleteByName", 7, &L::DeleteByName),
  };
  return table;
}

}  // namespace tessaly
