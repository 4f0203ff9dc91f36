// The modelling tool's objects as the attached items reach them.
//
// The tool's elements, connectors, packages, tagged values and collections are bound early
// (modeltool/*.h). The entries that hang in an element's Tests, Files and Issues collections,
// the extra values of resource assignments and people, and the glossary are reached by member
// name through IDispatch, the names below being the tool's. Every failure of the tool raises
// (valdo::com::Error) and reaches the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "manager/errorhandler.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/ids.h"
#include "platform/com/dispatch.h"

namespace tessaly::ToolObject {

namespace com = valdo::com;
namespace tool = valdo::modeltool;

// The HRESULT with which the tool refuses an entry that would duplicate another.
inline constexpr int32_t kDuplicateEntry = tool::kDuplicateEntry;

com::ComPtr<tool::IElement> Element(int32_t elementId);
// A collection property of a tool object ("Tests", "Files", "Issues", "Terms" ...).
com::ComPtr<tool::ICollection> Collection(com::IDispatch* owner, std::string_view name);
// The collection, or none when the object has no collection of that name.
com::ComPtr<tool::ICollection> OptionalCollection(com::IDispatch* owner, std::string_view name);
// The entry at a position, as IDispatch.
com::ComPtr<com::IDispatch> EntryAt(tool::ICollection& collection, int32_t index);

std::string Text(com::IDispatch* object, std::string_view name);
int32_t Long(com::IDispatch* object, std::string_view name);
// A date property: an OLE date, or a date text in one of the project's forms; 0 for none.
double Date(com::IDispatch* object, std::string_view name);
void Put(com::IDispatch* object, std::string_view name, com::Variant value);
// Whether the object has a member of that name.
bool Has(com::IDispatch* object, std::string_view name);
// For values the tool may not keep: "" when the object has no such member; a put of a
// non-empty text to a missing member raises, so nothing typed is dropped silently.
std::string OptionalText(com::IDispatch* object, std::string_view name);
int32_t OptionalLong(com::IDispatch* object, std::string_view name);
double OptionalDate(com::IDispatch* object, std::string_view name);
void PutOptionalText(com::IDispatch* object, std::string_view name, const std::string& value);
// Calls the object's Update and raises with its GetLastError when it answers false.
void Save(com::IDispatch* object);
// Before an entry's save inside a batch: an entry not stored yet (its identity property 0) that
// the batch stores stands, when the batch rolls back, for a row that is gone with it. It is then
// replaced by a new entry from renew, which the item's next save fills and stores anew; owner
// (the item holding the entry) is kept until the batch ends.
void RenewOnRollback(com::ComPtr<com::IDispatch>& entry, std::string_view identity,
                     com::ComPtr<com::IDispatch> owner, std::function<com::ComPtr<com::IDispatch>()> renew);

// A failure hook that keeps key as the last error when the tool refused a duplicate entry.
FailureHook DuplicateAs(LastError& last, std::string key);

}  // namespace tessaly::ToolObject
