// Class factories and object creation by class id or ProgID.
//
// Registrations live in HKEY_CLASSES_ROOT of the registry stand-in, as the platform keeps them:
//   <ProgID>\CLSID                         (default) = {CLSID}
//   CLSID\{CLSID}\ProgID                   (default) = <ProgID>
//   CLSID\{CLSID}\InprocServer32           (default) = module path, ThreadingModel = Apartment
//   CLSID\{CLSID}\LocalServer32            (default) = executable path
// An in-process server module is loaded once per process (dlopen, local symbols) and stays
// loaded. Failures set the thread's last error info with a text that names what was missing.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

namespace valdo::com {

struct IClassFactory : IUnknown {
  static constexpr IID kIID{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

enum ClassContext : uint32_t {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_ALL = 0x17,
};

HRESULT CLSIDFromProgID(std::string_view progId, CLSID& clsid);
HRESULT ProgIDFromCLSID(const CLSID& clsid, std::string& progId);
HRESULT CoGetClassObject(const CLSID& clsid, uint32_t context, const IID& iid, void** out);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid,
                         void** out);

// Asks the module that serves clsid whether it still has live objects (S_OK: none),
// S_FALSE while objects live, an error when the module is not loaded.
HRESULT CoCanUnloadServer(const CLSID& clsid);

// Creates an object by ProgID or braced CLSID text and asks it for I; throws Error with a
// clear description when the class is unknown, the module is missing or the interface is absent.
template <class I>
ComPtr<I> CreateInstance(std::string_view progIdOrClsid);
ComPtr<IUnknown> CreateObject(std::string_view progIdOrClsid);

template <class I>
ComPtr<I> CreateInstance(std::string_view progIdOrClsid) {
  ComPtr<IUnknown> u = CreateObject(progIdOrClsid);
  ComPtr<I> out = u.template As<I>();
  if (!out) throw Error(E_NOINTERFACE, "The object " + std::string(progIdOrClsid) + " does not offer the interface asked for");
  return out;
}

}  // namespace valdo::com
