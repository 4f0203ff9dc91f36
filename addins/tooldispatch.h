// How the add-ins call the modelling tool: by DISPID only, each object taken as the tool's
// interface of its kind.
#pragma once

#include <utility>
#include <vector>

#include "platform/com/dispatch.h"

namespace dorvane::addins {

inline valdo::com::Variant Get(valdo::com::IDispatch* object, valdo::com::DISPID id) {
  return valdo::com::Invoke(object, id, valdo::com::DISPATCH_PROPERTYGET);
}
inline valdo::com::Variant Call(valdo::com::IDispatch* object, valdo::com::DISPID id,
                                std::vector<valdo::com::Variant> args = {}) {
  return valdo::com::Invoke(object, id, valdo::com::DISPATCH_METHOD, std::move(args));
}
inline void Put(valdo::com::IDispatch* object, valdo::com::DISPID id, valdo::com::Variant value) {
  valdo::com::Invoke(object, id, valdo::com::DISPATCH_PROPERTYPUT, {std::move(value)});
}

// The object as the tool's interface I; none when it does not offer it.
template <class I>
valdo::com::ComPtr<valdo::com::IDispatch> As(const valdo::com::Variant& value) {
  valdo::com::ComPtr<valdo::com::IDispatch> object = value.IsObject() ? value.ToDispatch() : nullptr;
  if (!object || !object.template As<I>()) return nullptr;
  return object;
}

}  // namespace dorvane::addins
