/*
 * Mirrors the project's people from the repository's member collection. MemberList fills its slots
 * from that collection, and each Member holds copies of its entry's values, which the setters
 * change and only Update writes back. Slots and collection positions can drift apart, so a delete
 * finds the person by the entry's ID. A search that finds nobody leaves "Not match" as the list's
 * last error.
 */
#include "attached/member.h"

#include "attached/mirroredlist.h"
#include "attached/toolobjects.h"
#include "manager/savebatch.h"
#include "manager/globalvariables.h"
#include "platform/text/utf.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The person entry's members, as the tool names them.
constexpr std::string_view kName = "Name";
constexpr std::string_view kOrganization = "Organisation";
constexpr std::string_view kPhone1 = "Phone1";
constexpr std::string_view kPhone2 = "Phone2";
constexpr std::string_view kMobile = "Mobile";
constexpr std::string_view kFax = "Fax";
constexpr std::string_view kEmail = "Email";
constexpr std::string_view kRoles = "Role";
constexpr std::string_view kNotes = "Notes";
constexpr std::string_view kEntryID = "MemberID";

com::ComPtr<tool::ICollection> People() {
  com::ComPtr<tool::ICollection> people = Repository().get_ProjectMembers();
  // Callers dereference the result at once, so a null collection has to be raised here.
  if (!people) Raise(kErrObjectNotSet);
  return people;
}

}  // namespace

// All reads share one guarded step: the first that raises skips the rest, and the last error is
// cleared only when every value was read.
void Member::SetAttributes(com::ComPtr<com::IDispatch> entry) {
  GuardStep(Handler{"Member::SetAttributes", &last_}, [&] {
    if (!entry) Raise(kErrObjectNotSet);
    entry_ = entry;
    com::IDispatch* e = entry.Get();
    name_ = ToolObject::Text(e, kName);
    organization_ = ToolObject::Text(e, kOrganization);
    // The phone, mobile and fax members may be missing from the tool's entry, so they are read by
    // the optional form; Update writes the same four by its counterpart.
    phone1_ = ToolObject::OptionalText(e, kPhone1);
    phone2_ = ToolObject::OptionalText(e, kPhone2);
    mobile_ = ToolObject::OptionalText(e, kMobile);
    fax_ = ToolObject::OptionalText(e, kFax);
    email_ = ToolObject::Text(e, kEmail);
    roles_ = ToolObject::Text(e, kRoles);
    notes_ = ToolObject::Text(e, kNotes);
    last_.Clear();
  });
}

// Writes every value, changed or not, and then saves the entry once. A member that was never given
// an entry raises instead.
bool Member::Update() {
  return Guard(Handler{"Member::Update", &last_}, false, InOneWrite([&] {
    if (!entry_) Raise(kErrObjectNotSet);
    com::IDispatch* e = entry_.Get();
    ToolObject::Put(e, kName, com::Variant(name_));
    ToolObject::Put(e, kOrganization, com::Variant(organization_));
    ToolObject::PutOptionalText(e, kPhone1, phone1_);
    ToolObject::PutOptionalText(e, kPhone2, phone2_);
    ToolObject::PutOptionalText(e, kMobile, mobile_);
    ToolObject::PutOptionalText(e, kFax, fax_);
    ToolObject::Put(e, kEmail, com::Variant(email_));
    ToolObject::Put(e, kRoles, com::Variant(roles_));
    ToolObject::Put(e, kNotes, com::Variant(notes_));
    ToolObject::Save(e);
    last_.Clear();
    return true;
  }));
}

// Asks the entry each time rather than keeping a copy, so the ID is right as soon as the tool has
// assigned one.
int32_t Member::EntryID() { return entry_ ? ToolObject::Long(entry_.Get(), kEntryID) : 0; }

const com::DispatchTable<Member>& Member::Table() {
  using M = Member;
  // SetAttributes is open to clients here, so it can be called with an entry from outside the list
  // and checks it for null. Keep the numbers stable, as clients may hold on to them.
  static const com::DispatchTable<Member> table{
      com::Property("Name", 1, &M::get_Name, &M::put_Name),
      com::Property("Organization", 2, &M::get_Organization, &M::put_Organization),
      com::Property("Phone1", 3, &M::get_Phone1, &M::put_Phone1),
      com::Property("Phone2", 4, &M::get_Phone2, &M::put_Phone2),
      com::Property("Mobile", 5, &M::get_Mobile, &M::put_Mobile),
      com::Property("Fax", 6, &M::get_Fax, &M::put_Fax),
      com::Property("Email", 7, &M::get_Email, &M::put_Email),
      com::Property("Roles", 8, &M::get_Roles, &M::put_Roles),
      com::Property("Notes", 9, &M::get_Notes, &M::put_Notes),
      com::Method("Update", 10, &M::Update),
      com::Method("SetAttributes", 11, &M::SetAttributes),
      com::Method("GetLastError", 12, &M::GetLastError),
  };
  return table;
}

bool MemberList::Initialize() {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    // The collection is dereferenced without a check because People raises rather than return
    // null.
    FillFromCollection(slots_, *People());
    slots_.Last().Clear();
    return true;
  });
}

com::ComPtr<_Member> MemberList::AddNew(const std::string& name) {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_Member>(), [&] {
    com::ComPtr<Member> member = AddEntry(slots_, *People(), name);
    slots_.Last().Clear();
    return com::ComPtr<_Member>(member);
  });
}

// Raises on a bad index, so it must run inside a caller's Guard, as Delete and DeleteByName do.
bool MemberList::DeleteSlot(int32_t index) {
  Member* member = slots_.At(index);
  if (!member) Raise(kErrSubscript);
  const int32_t id = member->EntryID();
  // An ID of 0 means the person has no stored entry to delete, so only the slot is emptied.
  if (id != 0) {
    com::ComPtr<tool::ICollection> people = People();
    people->Refresh();
    int32_t position = -1;
    // The index counts slots, not entries: the person in slot 4 with ID 12 may stand at position 2
    // of the refreshed collection. The loop ends at the first match.
    for (int32_t i = 0; i < people->get_Count() && position < 0; ++i)
      if (ToolObject::Long(ToolObject::EntryAt(*people, i).Get(), kEntryID) == id) position = i;
    // The slot stays filled here, so the list still shows the person after a failed delete.
    if (position < 0) {
      slots_.Last().Set("Not match");
      return false;
    }
    people->DeleteAt(position, false);
  }
  slots_.Empty(index);
  slots_.Last().Clear();
  return true;
}

bool MemberList::Delete(int32_t index) {
  const std::string where = slots_.Where("Delete");
  return Guard(slots_.On(where), false, [&] { return DeleteSlot(index); });
}

bool MemberList::DeleteByName(const std::string& name) {
  const std::string where = slots_.Where("DeleteByName");
  return Guard(slots_.On(where), false, [&] {
    // Compared with regard to case, unlike GetByName: "qa team" finds the person "QA Team" there
    // but deletes nobody here. With equal names, one call deletes one person.
    int32_t at = slots_.Find([&](Member& m) { return m.get_Name() == name; });
    if (at < 0) {
      slots_.Last().Set("Not match");
      return false;
    }
    return DeleteSlot(at);
  });
}

com::ComPtr<_Member> MemberList::GetByName(const std::string& name) {
  const std::string where = slots_.Where("GetByName");
  return Guard(slots_.On(where), com::ComPtr<_Member>(), [&] {
    int32_t at = slots_.Find([&](Member& m) { return valdo::text::EqualsNoCase(m.get_Name(), name); });
    if (at < 0) {
      slots_.Last().Set("Not match");
      // Nobody found is an answer, not a raised error: the caller gets an empty pointer and reads
      // the reason from GetLastError.
      return com::ComPtr<_Member>();
    }
    slots_.Last().Clear();
    return com::ComPtr<_Member>(slots_.At(at));
  });
}

const com::DispatchTable<MemberList>& MemberList::Table() {
  using L = MemberList;
  // GetAt and Delete take slot indexes, while the ByName methods search the names held in the
  // slots, including names not saved yet.
  static const com::DispatchTable<MemberList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Initialize", 5, &L::Initialize),
      com::Method("Delete", 6, &L::Delete),
      com::Method("DeleteByName", 7, &L::DeleteByName),
      com::Method("GetByName", 8, &L::GetByName),
  };
  return table;
}

}  // namespace tessaly
