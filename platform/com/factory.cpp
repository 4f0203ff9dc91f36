/*
 * Creates objects from class registrations in the registry. CreateObject resolves a ProgID or
 * class id, CoCreateInstance asks CoGetClassObject for the class factory, and that loads the
 * registered module through LoadModule and calls its DllGetClassObject. Loaded modules stay in a
 * map shared by all threads. Failures travel as an HRESULT with a text in the thread's last error
 * info, until CreateObject throws them as an Error.
 */
#include "platform/com/factory.h"

#include <dlfcn.h>

#include <mutex>
#include <unordered_map>

#include "platform/com/error.h"
#include "platform/win/registry.h"

namespace valdo::com {

namespace {

using GetClassObjectFn = HRESULT (*)(const CLSID*, const IID*, void**);
using CanUnloadFn = HRESULT (*)();

struct LoadedModule {
  void* handle = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  CanUnloadFn canUnload = nullptr;
};

// Guards both maps below; it is not recursive, so LoadModule must be called without it.
std::mutex g_mutex;
std::unordered_map<std::string, LoadedModule> g_modules;        // by path
std::unordered_map<CLSID, std::string, GuidHash> g_classPaths;  // filled on first use

HRESULT Fail(HRESULT hr, const std::string& description) {
  SetLastErrorInfo("CoCreateInstance", description);
  return hr;
}

std::string ClsidKey(const CLSID& clsid) { return "CLSID\\" + GuidToString(clsid); }

HRESULT LoadModule(const std::string& path, LoadedModule*& out) {
  std::lock_guard lock(g_mutex);
  auto it = g_modules.find(path);
  if (it == g_modules.end()) {
    // Clears any older message, so that the text read after a failed dlopen belongs to that call.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call, and RTLD_LOCAL
    // keeps one module's symbols from resolving those of modules loaded later.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = dlerror();
      return Fail(E_MOD_NOT_FOUND, "The module " + path + " cannot be loaded: " + (why ? why : "unknown reason"));
    }
    LoadedModule m;
    m.handle = h;
    m.getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(h, "DllGetClassObject"));
    m.canUnload = reinterpret_cast<CanUnloadFn>(dlsym(h, "DllCanUnloadNow"));
    // The module is not in the map yet, so closing it here leaves no stale entry and a later call
    // tries again.
    if (!m.getClassObject) {
      dlclose(h);
      return Fail(E_PROC_NOT_FOUND, "The module " + path + " has no entry point DllGetClassObject");
    }
    it = g_modules.emplace(path, m).first;
  }
  // The pointer is used after the lock is released. That holds because unordered_map keeps its
  // elements in place when it grows, and no code here erases one.
  out = &it->second;
  return S_OK;
}

}  // namespace

HRESULT CLSIDFromProgID(std::string_view progId, CLSID& clsid) {
  // A class id in braces is taken as it is, without a look at the registry, so CreateObject
  // accepts either form.
  if (auto g = GuidFromString(progId)) {
    clsid = *g;
    return S_OK;
  }
  std::optional<std::string> text;
  try {
    text = win::registry::GetString(win::Hive::ClassesRoot, std::string(progId) + "\\CLSID", "");
  } catch (const std::exception& e) {
    return Fail(CO_E_CLASSSTRING, std::string("The class registrations cannot be read: ") + e.what());
  }
  if (!text) return Fail(CO_E_CLASSSTRING, "The ProgID " + std::string(progId) + " is not registered");
  auto g = GuidFromString(*text);
  if (!g) return Fail(CO_E_CLASSSTRING, "The ProgID " + std::string(progId) + " names a malformed class id");
  clsid = *g;
  return S_OK;
}

HRESULT ProgIDFromCLSID(const CLSID& clsid, std::string& progId) {
  auto text = win::registry::GetString(win::Hive::ClassesRoot, ClsidKey(clsid) + "\\ProgID", "");
  if (!text) return Fail(REGDB_E_CLASSNOTREG, "Class not registered: " + GuidToString(clsid));
  progId = *text;
  return S_OK;
}

HRESULT CoGetClassObject(const CLSID& clsid, uint32_t context, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::string key = ClsidKey(clsid);
  std::optional<std::string> path;
  try {
    if (context & CLSCTX_INPROC_SERVER) path = win::registry::GetString(win::Hive::ClassesRoot, key + "\\InprocServer32", "");
  } catch (const std::exception& e) {
    return Fail(REGDB_E_CLASSNOTREG, std::string("The class registrations cannot be read: ") + e.what());
  }
  // A module is preferred when both kinds are registered and asked for; the program entry merely
  // decides which error is reported.
  if (!path) {
    if ((context & CLSCTX_LOCAL_SERVER) &&
        win::registry::KeyExists(win::Hive::ClassesRoot, key + "\\LocalServer32"))
      return Fail(CO_E_SERVER_EXEC_FAILURE,
                  "The class " + GuidToString(clsid) + " is served by a program; it cannot be created in this process");
    return Fail(REGDB_E_CLASSNOTREG, "Class not registered: " + GuidToString(clsid));
  }
  LoadedModule* m = nullptr;
  HRESULT hr = LoadModule(*path, m);
  if (FAILED(hr)) return hr;
  {
    // Recorded once the module is loaded, even if it then refuses the class. The lock ends before
    // the module is called, so its code may create further objects through these functions.
    std::lock_guard lock(g_mutex);
    g_classPaths[clsid] = *path;
  }
  hr = m->getClassObject(&clsid, &iid, out);
  if (FAILED(hr)) return Fail(hr, "The module " + *path + " does not serve the class " + GuidToString(clsid));
  return hr;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid,
                         void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return Fail(CLASS_E_NOAGGREGATION, HResultMessage(CLASS_E_NOAGGREGATION));
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, IClassFactory::kIID, factory.PutVoid());
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(nullptr, iid, out);
  // A reason the factory has left is kept, and the general text fills in only when there is none.
  if (FAILED(hr) && LastErrorDescription().empty())
    Fail(hr, "The class " + GuidToString(clsid) + " could not create an object: " + HResultMessage(hr));
  return hr;
}

HRESULT CoCanUnloadServer(const CLSID& clsid) {
  std::lock_guard lock(g_mutex);
  auto c = g_classPaths.find(clsid);
  if (c == g_classPaths.end()) return E_FAIL;
  // The lookup succeeds because a path enters g_classPaths only after LoadModule has stored its
  // module. The module's own function runs under g_mutex and must not come back here. Without that
  // function the answer is S_FALSE, meaning keep it loaded.
  const LoadedModule& m = g_modules.at(c->second);
  return m.canUnload ? m.canUnload() : S_FALSE;
}

ComPtr<IUnknown> CreateObject(std::string_view progIdOrClsid) {
  // Clears text from earlier calls, which would otherwise be reported as the reason for this
  // failure.
  SetLastErrorInfo({}, {});
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(progIdOrClsid, clsid);
  if (FAILED(hr)) throw Error(hr, LastErrorDescription());
  ComPtr<IUnknown> u;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IUnknown::kIID, u.PutVoid());
  if (FAILED(hr)) {
    std::string d = LastErrorDescription();
    throw Error(hr, d.empty() ? "Cannot create " + std::string(progIdOrClsid) : d);
  }
  return u;
}

}  // namespace valdo::com
