/*
 * Serves the classes listed in a module's table: it hands out a factory for a requested class,
 * writes and deletes the registry keys that lead to the module, and tells whether objects are
 * still alive. Exceptions from creating an object or editing the registry end here as an HRESULT,
 * with their text left in the last error info.
 */
#include "platform/com/server.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/com/error.h"
#include "platform/win/registry.h"

namespace valdo::com {

namespace {

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(const ServerClass& cls) : cls_(cls) {}
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      ComPtr<IUnknown> obj = cls_.create();
      if (!obj) return E_FAIL;
      // QueryInterface counts the caller's reference and obj then drops its own, so an object
      // lacking the interface is not left behind.
      return obj->QueryInterface(iid, out);
    } catch (const Error& e) {
      SetLastErrorInfo(cls_.progId, e.Description());
      return e.Code();
    } catch (const std::exception& e) {
      SetLastErrorInfo(cls_.progId, e.what());
      return E_FAIL;
    }
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  // A reference into the caller's table, not a copy: the table must outlive every factory made
  // from it.
  const ServerClass& cls_;
};

// Links both ways: the ProgID key leads to the class id, and the key under CLSID leads back to the
// ProgID and to the server's path.
void WriteClassKeys(win::registry::HiveEdit& hive, const ServerClass& cls, const char* serverKey,
                    const std::string& path) {
  const std::string clsid = GuidToString(cls.clsid);
  const std::string key = "CLSID\\" + clsid;
  hive.Set(cls.progId, "", win::RegistryValue::String(cls.description));
  hive.Set(std::string(cls.progId) + "\\CLSID", "", win::RegistryValue::String(clsid));
  hive.Set(key, "", win::RegistryValue::String(cls.description));
  hive.Set(key + "\\ProgID", "", win::RegistryValue::String(cls.progId));
  hive.Set(key + "\\" + serverKey, "", win::RegistryValue::String(path));
  // Compared as a string_view because two const char pointers would compare by address. A
  // LocalServer32 entry gets no ThreadingModel.
  if (std::string_view(serverKey) == "InprocServer32")
    hive.Set(key + "\\" + serverKey, "ThreadingModel", win::RegistryValue::String(cls.threadingModel));
}

HRESULT RegistryFailure(const std::exception& e) {
  SetLastErrorInfo("DllRegisterServer", e.what());
  return E_ACCESSDENIED;
}

}  // namespace

namespace server {

HRESULT GetClassObject(std::span<const ServerClass> classes, const CLSID* clsid, const IID* iid,
                       void** out) {
  if (!out || !clsid || !iid) return E_POINTER;
  *out = nullptr;
  // The temporary pointer keeps the new factory alive through QueryInterface; afterwards the
  // caller's reference alone holds it, or it is destroyed if the interface was refused.
  for (const ServerClass& cls : classes)
    if (cls.clsid == *clsid) return MakeCom<ClassFactory>(cls)->QueryInterface(*iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Finds the loaded module that contains the address; empty when there is none. A path that cannot
// be made canonical is answered as the loader reported it.
std::string ModulePath(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : p.string();
}

HRESULT Register(std::span<const ServerClass> classes, const void* addressInModule) {
  std::string path = ModulePath(addressInModule);
  // Checked before the registry is opened, so no class is registered with an empty path.
  if (path.empty()) return E_UNEXPECTED;
  try {
    win::registry::Edit(win::Hive::ClassesRoot, [&](win::registry::HiveEdit& hive) {
      for (const ServerClass& cls : classes) WriteClassKeys(hive, cls, "InprocServer32", path);
    });
  } catch (const std::exception& e) {
    return RegistryFailure(e);
  }
  return S_OK;
}

HRESULT Unregister(std::span<const ServerClass> classes) {
  try {
    win::registry::Edit(win::Hive::ClassesRoot, [&](win::registry::HiveEdit& hive) {
      for (const ServerClass& cls : classes) {
        hive.DeleteTree(cls.progId);
        hive.DeleteTree("CLSID\\" + GuidToString(cls.clsid));
      }
    });
  } catch (const std::exception& e) {
    return RegistryFailure(e);
  }
  return S_OK;
}

// Factories are counted too, since each ComObject raises the count when constructed and lowers it
// when destroyed.
HRESULT CanUnloadNow() { return detail::ModuleObjectCount() == 0 ? S_OK : S_FALSE; }

}  // namespace server

HRESULT RegisterLocalServer(const ServerClass& cls, const std::string& executablePath) {
  try {
    win::registry::Edit(win::Hive::ClassesRoot, [&](win::registry::HiveEdit& hive) {
      WriteClassKeys(hive, cls, "LocalServer32", executablePath);
    });
  } catch (const std::exception& e) {
    return RegistryFailure(e);
  }
  return S_OK;
}

}  // namespace valdo::com
