// Writing an in-process server module.
//
// A module lists its creatable classes once and gets the platform's four entry points:
//
//   VALDO_COM_SERVER(
//       {kClsidRepository, "TL.Repository", "Repository object", &CreateRepository},
//   )
//
// defines DllGetClassObject, DllRegisterServer, DllUnregisterServer and DllCanUnloadNow with
// default visibility (everything else in a module is hidden). Registration writes the keys of
// factory.h for every class, with the module's own path. The create function returns a new
// object (count one) or throws Error.
#pragma once

#include <span>
#include <string>

#include "platform/com/factory.h"
#include "platform/com/unknown.h"

namespace valdo::com {

struct ServerClass {
  CLSID clsid;
  const char* progId;
  const char* description;
  ComPtr<IUnknown> (*create)();
  // The InprocServer32 key's ThreadingModel.
  const char* threadingModel = "Apartment";
};

namespace server {
HRESULT GetClassObject(std::span<const ServerClass> classes, const CLSID* clsid, const IID* iid,
                       void** out);
HRESULT Register(std::span<const ServerClass> classes, const void* addressInModule);
HRESULT Unregister(std::span<const ServerClass> classes);
HRESULT CanUnloadNow();
// The path of the module that contains the address (dladdr).
std::string ModulePath(const void* addressInModule);
}  // namespace server

// Registers an executable's classes (LocalServer32) in the same way.
HRESULT RegisterLocalServer(const ServerClass& cls, const std::string& executablePath);

// Turns a create function for a concrete class into the form ServerClass expects.
template <class T>
ComPtr<IUnknown> CreateComObject() {
  ComPtr<T> p = MakeCom<T>();
  ComPtr<IUnknown> u;
  p->QueryInterface(IUnknown::kIID, u.PutVoid());
  return u;
}

}  // namespace valdo::com

#define VALDO_COM_SERVER(...)                                                                  \
  namespace {                                                                                  \
  const ::valdo::com::ServerClass kValdoServerClasses[] = {__VA_ARGS__};                      \
  }                                                                                            \
  extern "C" VALDO_EXPORT ::valdo::com::HRESULT DllGetClassObject(                            \
      const ::valdo::com::CLSID* clsid, const ::valdo::com::IID* iid, void** out) {            \
    return ::valdo::com::server::GetClassObject(kValdoServerClasses, clsid, iid, out);         \
  }                                                                                            \
  extern "C" VALDO_EXPORT ::valdo::com::HRESULT DllRegisterServer() {                          \
    return ::valdo::com::server::Register(kValdoServerClasses,                                 \
                                          reinterpret_cast<const void*>(&DllGetClassObject));  \
  }                                                                                            \
  extern "C" VALDO_EXPORT ::valdo::com::HRESULT DllUnregisterServer() {                        \
    return ::valdo::com::server::Unregister(kValdoServerClasses);                              \
  }                                                                                            \
  extern "C" VALDO_EXPORT ::valdo::com::HRESULT DllCanUnloadNow() {                            \
    return ::valdo::com::server::CanUnloadNow();                                               \
  }
