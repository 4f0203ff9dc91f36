/*
 * Holds the children of one parent and manages their positions (Tpos). AddNew and Add append
 * entries; Reduce later drops the empty and deleted ones and gives a position to those at 0, while
 * MoveTo exchanges two entries of one kind. New positions are counted up from m_MaxTpos. Adding a
 * slot or emptying one resets m_ReducedAt, since ListedState counts writes to the entries and
 * can't see a change of the list itself. Errors raised inside Guard give the caller a fallback
 * value and leave their text in the last error.
 */
#include "elementlist/elementlist.h"

#include <typeinfo>

#include "manager/tracelog.h"
#include "package/package.h"
#include "requirement/requirement.h"
#include "tessaly/types.h"

namespace tessaly {

namespace {

using valdo::com::CallMethod;
using valdo::com::GetProperty;
using valdo::com::PutProperty;

// The library's own packages and requirements answer directly: a tree refresh reduces every
// list it shows, so this runs for every element of the project. Both classes are final, so
// their exact type tells them, a comparison where a cast would walk the class hierarchy.
// Other entries answer by name.
bool IsOwnEntry(com::IDispatch* entry) {
  // typeid on a dereferenced null pointer throws std::bad_typeid, so callers pass over empty
  // entries first.
  const std::type_info& type = typeid(*entry);
  return type == typeid(Requirement) || type == typeid(Package);
}

template <class Read>
int32_t Member(com::IDispatch* entry, const char* name, Read read) {
  const std::type_info& type = typeid(*entry);
  if (type == typeid(Requirement)) return read(*static_cast<Requirement*>(entry));
  if (type == typeid(Package)) return read(*static_cast<Package*>(entry));
  return GetProperty(entry, name).ToInt32();
}

int32_t TposOf(com::IDispatch* entry) {
  return Member(entry, "Tpos", [](auto& element) { return element.get_Tpos(); });
}
int32_t StatusOf(com::IDispatch* entry) {
  return Member(entry, "ObjStatus", [](auto& element) { return element.get_ObjStatus(); });
}
int32_t TlaidOf(com::IDispatch* entry) {
  return Member(entry, "TLAID", [](auto& element) { return element.get_TLAID(); });
}
// Setting Tpos changes the object; UpdateTpos is the separate step that writes it to the database.
void SetTpos(com::IDispatch* entry, int32_t tpos) { PutProperty(entry, "Tpos", com::Variant(tpos)); }
void WriteTpos(com::IDispatch* entry) { CallMethod(entry, "UpdateTpos"); }

}  // namespace

void ElementList::put_MaxTpos(int32_t value) {
  if (value > m_MaxTpos) m_MaxTpos = value;
}

com::ComPtr<com::IDispatch> ElementList::GetAt(int32_t index) {
  return Guard(Handler{"ElementList::GetAt", &m_LastError}, com::ComPtr<com::IDispatch>(), [&] {
    // An index inside the range may still meet an empty slot; that returns null without an error.
    if (index < 0 || index >= static_cast<int32_t>(m_Items.size())) Raise(kErrSubscript);
    m_LastError.Clear();
    return m_Items[index];
  });
}

int32_t ElementList::Count() {
  return Guard(Handler{"ElementList::Count", &m_LastError}, int32_t{0}, [&] {
    if (!m_Initialized) Raise(kErrSubscript);
    m_LastError.Clear();
    return static_cast<int32_t>(m_Items.size());
  });
}

com::ComPtr<com::IDispatch> ElementList::AddNew(int32_t elementType) {
  return Guard(Handler{"ElementList::AddNew", &m_LastError}, com::ComPtr<com::IDispatch>(), [&] {
    m_ReducedAt = kNotReduced;
    m_Initialized = true;
    // The slot is appended before the type is looked at. An unsupported type therefore raises with
    // the empty entry still in place, and Count includes it until Reduce drops it.
    m_Items.emplace_back();
    com::ComPtr<com::IDispatch>& entry = m_Items.back();
    if (elementType == TypePackage) {
      entry = com::ComPtr<com::IDispatch>(static_cast<_Package*>(com::MakeCom<Package>().Get()));
    } else if (elementType == TypeRequirement) {
      entry = com::ComPtr<com::IDispatch>(static_cast<_Requirement*>(com::MakeCom<Requirement>().Get()));
      m_HasElement = true;
    }
    if (!entry) Raise(kErrObjectNotSet);  // no object to give the parent to
    PutProperty(entry.Get(), "ParentTLAID", com::Variant(m_ParentTLAID));
    SetTpos(entry.Get(), ++m_MaxTpos);
    m_LastError.Clear();
    return entry;
  });
}

// m_MaxTpos is left as it was, so new entries go on counting from the earlier value.
void ElementList::Initialize(int32_t parentTLAID) {
  m_ReducedAt = kNotReduced;
  m_Items.clear();
  m_Initialized = true;
  m_ParentTLAID = parentTLAID;
  m_HasElement = false;
}

bool ElementList::Reduce() {
  return Guard(Handler{"ElementList::Reduce", &m_LastError}, false, [&] {
    // A tree refresh reduces every list it shows: a list nobody wrote to since it was settled
    // is not walked again, so the refresh costs what it shows, not what lies below.
    if (m_ReducedAt != kNotReduced && m_ReducedAt == ListedState::Generation()) return true;
    // Cleared before the walk, so that an error halfway leaves the list marked as not reduced.
    m_ReducedAt = kNotReduced;
    bool settled = true;
    size_t kept = 0;
    for (size_t i = 0; i < m_Items.size(); ++i) {
      com::ComPtr<com::IDispatch>& entry = m_Items[i];
      if (!entry) continue;
      // Only the library's own entries count their writes.
      if (!IsOwnEntry(entry.Get())) settled = false;
      int32_t status = StatusOf(entry.Get());
      if (TposOf(entry.Get()) == 0) {
        SetTpos(entry.Get(), ++m_MaxTpos);
        WriteTpos(entry.Get());
        if (TposOf(entry.Get()) == 0) settled = false;
      }
      if (status & StatusDelete) continue;
      // Moves survivors down without changing their order. With slots [A, deleted, C], C moves
      // from 2 to 1 and the resize cuts the list to two entries.
      if (kept != i) m_Items[kept] = std::move(entry);
      ++kept;
    }
    m_Items.resize(kept);
    // Taken after the walk because positions set in the loop advance the generation too; an
    // earlier reading would be out of date at once.
    if (settled) m_ReducedAt = ListedState::Generation();
    return true;
  });
}

bool ElementList::Add(const com::ComPtr<com::IDispatch>& object) {
  return Guard(Handler{"ElementList::Add", &m_LastError}, false, [&] {
    if (!object) Raise(kErrObjectNotSet);
    m_ReducedAt = kNotReduced;
    m_Initialized = true;
    m_Items.push_back(object);
    // The last entry added sets the maximum, even downwards: adding positions 5, 2, 3 leaves 3.
    m_MaxTpos = TposOf(object.Get());
    if ((TlaidOf(object.Get()) & kObjectTypeMask) == TypeRequirement) m_HasElement = true;
    m_LastError.Clear();
    return true;
  });
}

int32_t ElementList::IndexOfTLAID(int32_t tlaid) {
  for (size_t i = 0; i < m_Items.size(); ++i)
    if (m_Items[i] && TlaidOf(m_Items[i].Get()) == tlaid) return static_cast<int32_t>(i);
  return -1;
}

void ElementList::RemoveByTLAID(int32_t tlaid, bool& ok) {
  int32_t index = IndexOfTLAID(tlaid);
  if (index < 0) {
    m_LastError.Set("invalid TLID");
    ok = false;
    return;
  }
  m_Items[index].Reset();
  // Emptying a slot writes no ListedState, so without this reset Reduce could return early and
  // keep the empty entry.
  m_ReducedAt = kNotReduced;
  Reduce();
  ok = true;
}

void ElementList::RenumberTpos() {
  for (size_t i = 0; i < m_Items.size(); ++i) {
    if (!m_Items[i]) continue;
    // The number comes from the slot, empty ones included: [A, empty, C] gets 1 and 3.
    SetTpos(m_Items[i].Get(), static_cast<int32_t>(i + 1));
    WriteTpos(m_Items[i].Get());
  }
}

bool ElementList::MoveTo(int32_t fromTLAID, int32_t toTLAID) {
  // Mixed kinds are refused outside Guard, which leaves the last error untouched.
  if ((fromTLAID & kObjectTypeMask) != (toTLAID & kObjectTypeMask)) return false;
  return Guard(Handler{"ElementList::MoveTo", &m_LastError}, false, [&] {
    int32_t from = IndexOfTLAID(fromTLAID), to = IndexOfTLAID(toTLAID);
    if (from < 0 || to < 0) {
      m_LastError.Set("invalid TLID");
      return false;
    }
    com::IDispatch* fromItem = m_Items[from].Get();
    com::IDispatch* toItem = m_Items[to].Get();
    int32_t fromTpos = TposOf(fromItem), toTpos = TposOf(toItem);
    TraceLog("ElementList::MoveTo fromItem.Tpos = [" + std::to_string(fromTpos) + "] toItem.Tpos = [" +
             std::to_string(toTpos) + "]");
    // Exchanging equal positions would change nothing, so the whole list is numbered afresh first:
    // four entries at 5 become 1, 2, 3, 4.
    if (fromTpos == toTpos) {
      RenumberTpos();
      fromTpos = TposOf(fromItem);
      toTpos = TposOf(toItem);
    }
    SetTpos(fromItem, toTpos);
    SetTpos(toItem, fromTpos);
    WriteTpos(fromItem);
    WriteTpos(toItem);
    std::swap(m_Items[from], m_Items[to]);
    m_LastError.Clear();
    return true;
  });
}

const com::DispatchTable<ElementList>& ElementList::Table() {
  using Id = ElementListDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  // Built once, on the first call. Reduce, Add and RemoveByTLAID are not listed, so callers by
  // name can't reach them.
  static const com::DispatchTable<ElementList> table{
      com::Property("MaxTpos", id(Id::MaxTpos), &ElementList::get_MaxTpos, &ElementList::put_MaxTpos),
      com::Method("GetAt", id(Id::GetAt), &ElementList::GetAt),
      com::Method("Count", id(Id::Count), &ElementList::Count),
      com::Method("GetLastError", id(Id::GetLastError), &ElementList::GetLastError),
      com::Method("AddNew", id(Id::AddNew), &ElementList::AddNew),
      com::Method("Initialize", id(Id::Initialize), &ElementList::Initialize),
      com::Method("MoveTo", id(Id::MoveTo), &ElementList::MoveTo),
      com::Property("HasElement", id(Id::HasElement), &ElementList::get_HasElement),
      com::Method("Delete", id(Id::Delete), &ElementList::Delete),
  };
  return table;
}

}  // namespace tessaly
