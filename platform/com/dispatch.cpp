/*
 * Carries late-bound calls in both directions. On the object's side DispatchTableBase finds a
 * member by name or DISPID and runs it inside GuardedCall, which turns exceptions into an HRESULT
 * and an ExcepInfo. On the caller's side the free functions look up the DISPID, call Invoke and
 * turn a failure back into an Error, so a code thrown in a member reaches the caller unchanged.
 */
#include "platform/com/dispatch.h"

namespace valdo::com {

// Changes A to Z and leaves other bytes alone, so it doesn't depend on the locale. The table's
// constructor and GetIDsOfNames must fold names alike.
std::string LowerName(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

HRESULT GuardedCall(std::string_view member, ExcepInfo* excep, const std::function<void()>& body) {
  auto fill = [&](HRESULT code, std::string source, std::string description) {
    // The details go only to a caller that passed an ExcepInfo. An error without a source is given
    // the member's name.
    if (excep) {
      excep->scode = code;
      excep->source = source.empty() ? std::string(member) : std::move(source);
      excep->description = std::move(description);
    }
    return DISP_E_EXCEPTION;
  };
  try {
    body();
    return S_OK;
  } catch (const Error& e) {
    // Argument and lookup failures keep their own code, as the platform reports them.
    if (e.Code() == DISP_E_BADPARAMCOUNT || e.Code() == DISP_E_MEMBERNOTFOUND) {
      fill(e.Code(), e.Source(), e.Description());
      return e.Code();
    }
    return fill(e.Code(), e.Source(), e.Description());
  } catch (const std::bad_alloc&) {
    return fill(E_OUTOFMEMORY, {}, HResultMessage(E_OUTOFMEMORY));
  } catch (const std::exception& e) {
    return fill(E_FAIL, {}, e.what());
  }
}

DispatchTableBase::DispatchTableBase(std::vector<DispatchEntry> members) : members_(std::move(members)) {
  DISPID next = 0x60020000;
  for (size_t i = 0; i < members_.size(); ++i) {
    DispatchEntry& m = members_[i];
    // Members without an id are numbered in table order: ids 1, unknown, unknown become 1,
    // 0x60020000, 0x60020001. Inserting such a member ahead of others therefore shifts their ids.
    // With duplicate names or ids, emplace keeps the first entry.
    if (m.id == DISPID_UNKNOWN) m.id = next++;
    byName_.emplace(LowerName(m.name), i);
    byId_.emplace(m.id, i);
  }
}

HRESULT DispatchTableBase::GetIDsOfNames(std::string_view name, DISPID& id) const {
  auto it = byName_.find(LowerName(name));
  if (it == byName_.end()) {
    id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  id = members_[it->second].id;
  return S_OK;
}

HRESULT DispatchTableBase::Invoke(void* self, DISPID id, uint16_t flags, std::span<Variant> args,
                                  Variant* result, ExcepInfo* excep) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return DISP_E_MEMBERNOTFOUND;
  const DispatchEntry& m = members_[it->second];
  return GuardedCall(m.name, excep, [&] {
    // A put is told by its flags before the member's kind is looked at. The new value is the last
    // argument and any index stands before it: {3, v} calls put with index {3} and value v.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (!m.put) throw Error(DISP_E_MEMBERNOTFOUND, "Property is read-only: " + m.name);
      if (args.empty()) throw Error(DISP_E_BADPARAMCOUNT, "No value given for " + m.name);
      m.put(self, args.first(args.size() - 1), args.back(), m.putFn);
      return;
    }
    bool wanted = m.isMethod ? (flags & DISPATCH_METHOD) : (flags & DISPATCH_PROPERTYGET);
    if (!wanted || !m.get) throw Error(DISP_E_MEMBERNOTFOUND, "Member not found: " + m.name);
    Variant r = m.get(self, args, m.getFn);
    if (result) *result = std::move(r);
  });
}

DISPID GetDispId(IDispatch* object, std::string_view name) {
  if (!object) throw Error(E_POINTER, "Object required: " + std::string(name));
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(name, id);
  if (FAILED(hr)) throw Error(hr, "Unknown name: " + std::string(name));
  return id;
}

Variant Invoke(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant> args) {
  if (!object) throw Error(E_POINTER, "Object required");
  Variant result;
  ExcepInfo excep;
  HRESULT hr = object->Invoke(id, flags, args, &result, &excep);
  if (FAILED(hr)) {
    // With DISP_E_EXCEPTION the real code is in scode, so that one is thrown; other failures are
    // thrown under hr itself. Either way the text is also left as the thread's last error.
    if (hr == DISP_E_EXCEPTION && FAILED(excep.scode)) {
      SetLastErrorInfo(excep.source, excep.description);
      throw Error(excep.scode, excep.description, excep.source);
    }
    std::string d = !excep.description.empty() ? excep.description : HResultMessage(hr);
    SetLastErrorInfo(excep.source, d);
    throw Error(hr, d, excep.source);
  }
  return result;
}

Variant CallMethod(IDispatch* object, std::string_view name, std::vector<Variant> args) {
  // Both flags are passed, here and in GetProperty, so the call works whether the table lists the
  // member as a method or a property.
  return Invoke(object, GetDispId(object, name), DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                std::move(args));
}

Variant GetProperty(IDispatch* object, std::string_view name, std::vector<Variant> args) {
  return Invoke(object, GetDispId(object, name), DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                std::move(args));
}

void PutProperty(IDispatch* object, std::string_view name, Variant value, std::vector<Variant> index) {
  index.push_back(std::move(value));
  Invoke(object, GetDispId(object, name), DISPATCH_PROPERTYPUT, std::move(index));
}

}  // namespace valdo::com
