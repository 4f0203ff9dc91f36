/*
 * Reaches the modelling tool's objects by member name through IDispatch, and turns a missing
 * object or a refused save into a raised error. The plain accessors expect the member to exist;
 * the optional ones ask Has first and fall back to an empty value. Saving goes through Update, and
 * RenewOnRollback must be called before that save, because it tells new entries by their identity
 * still being 0.
 */
#include "attached/toolobjects.h"

#include "manager/globalvariables.h"
#include "manager/savebatch.h"
#include "modeltool/ids.h"
#include "requirement/datetext.h"

namespace tessaly::ToolObject {

com::ComPtr<tool::IElement> Element(int32_t elementId) {
  com::ComPtr<tool::IElement> element = Repository().GetElementByID(elementId);
  if (!element) throw com::Error(tool::kToolError, "No element " + std::to_string(elementId));
  return element;
}

com::ComPtr<tool::ICollection> Collection(com::IDispatch* owner, std::string_view name) {
  com::ComPtr<tool::ICollection> collection = com::GetProperty(owner, name).ToDispatch().As<tool::ICollection>();
  if (!collection) throw com::Error(tool::kToolError, "No collection " + std::string(name));
  return collection;
}

com::ComPtr<tool::ICollection> OptionalCollection(com::IDispatch* owner, std::string_view name) {
  // Only a missing member gives an empty pointer. A member that exists but holds no collection
  // still raises through Collection.
  return Has(owner, name) ? Collection(owner, name) : com::ComPtr<tool::ICollection>();
}

com::ComPtr<com::IDispatch> EntryAt(tool::ICollection& collection, int32_t index) {
  com::ComPtr<com::IDispatch> entry = collection.GetAt(index);
  if (!entry) throw com::Error(tool::kToolError, "No entry at " + std::to_string(index));
  return entry;
}

std::string Text(com::IDispatch* object, std::string_view name) { return com::GetProperty(object, name).ToString(); }

int32_t Long(com::IDispatch* object, std::string_view name) { return com::GetProperty(object, name).ToInt32(); }

double Date(com::IDispatch* object, std::string_view name) {
  com::Variant value = com::GetProperty(object, name);
  if (value.IsEmpty() || value.IsNull()) return 0;
  // The tool may keep a date as text. Text that cannot be parsed counts as no date and gives 0,
  // like an empty or null value.
  if (value.IsString()) {
    double date = 0;
    return ParseDateText(value.ToString(), date) ? date : 0;
  }
  return value.ToDate();
}

void Put(com::IDispatch* object, std::string_view name, com::Variant value) {
  com::PutProperty(object, name, std::move(value));
}

bool Has(com::IDispatch* object, std::string_view name) {
  com::DISPID id = 0;
  return object->GetIDsOfNames(name, id) == com::S_OK;
}

std::string OptionalText(com::IDispatch* object, std::string_view name) {
  return Has(object, name) ? Text(object, name) : std::string();
}

int32_t OptionalLong(com::IDispatch* object, std::string_view name) {
  return Has(object, name) ? Long(object, name) : 0;
}

double OptionalDate(com::IDispatch* object, std::string_view name) {
  return Has(object, name) ? Date(object, name) : 0;
}

void PutOptionalText(com::IDispatch* object, std::string_view name, const std::string& value) {
  // An empty text for a missing member is accepted quietly, since nothing is lost by not storing
  // it.
  if (Has(object, name)) {
    Put(object, name, com::Variant(value));
  } else if (!value.empty()) {
    throw com::Error(com::DISP_E_UNKNOWNNAME, "The tool keeps no " + std::string(name));
  }
}

void Save(com::IDispatch* object) {
  if (!com::CallMethod(object, "Update").ToBool())
    throw com::Error(tool::kToolError, com::CallMethod(object, "GetLastError").ToString());
}

FailureHook DuplicateAs(LastError& last, std::string key) {
  // The hook keeps a reference to last, which must therefore outlive it, but owns its copy of key.
  // Failures with another number leave the last error as it is.
  return [&last, key = std::move(key)](const Failure& failure) {
    if (failure.number == kDuplicateEntry) last.Set(key);
  };
}

void RenewOnRollback(com::ComPtr<com::IDispatch>& entry, std::string_view identity,
                     com::ComPtr<com::IDispatch> owner, std::function<com::ComPtr<com::IDispatch>()> renew) {
  // Nothing to do outside a batch, without an entry, or for an entry whose row existed before the
  // batch, as a rollback leaves that row in place.
  if (!SaveBatch::Open() || !entry || Long(entry.Get(), identity) != 0) return;
  // slot points at the caller's own pointer, so holding owner keeps that address valid until the
  // batch ends. Holding stored keeps the old entry alive, so no new object can take its address
  // and be mistaken for it.
  SaveBatch::OnRollback([slot = &entry, stored = entry, owner = std::move(owner), renew = std::move(renew)] {
    // The item has taken another entry in the meantime, which must not be overwritten.
    if (slot->Get() != stored.Get()) return;
    try {
      // If renew returns nothing, the old entry stays in place.
      if (com::ComPtr<com::IDispatch> fresh = renew()) *slot = fresh;
    } catch (...) {
      // The tool is gone with the rollback: the entry's next save says why.
    }
  });
}

}  // namespace tessaly::ToolObject
