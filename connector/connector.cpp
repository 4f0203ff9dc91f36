#include "connector.h"

#include <algorithm>
#include <cstdio>

#include "modeltool/repository.h"
#include "platform/com/factory.h"
#include "platform/win/debug_output.h"
#include "platform/win/executable_image.h"
#include "platform/win/user_lock.h"

namespace quillet {
namespace {

namespace com = valdo::com;
using valdo::win::OutputDebugString;
namespace registry = valdo::win::registry;

// The lock that orders the connects of one user (a file in the runtime folder).
constexpr const char* kExcludeAddinsLockName = "quillet-exclude-addins";

// The object the last ConnectRepository made; its reference belongs to the caller.
com::IDispatch* g_keptRepository = nullptr;

// The user's ExcludeAddins, read whole: the text written back after the connect must be the
// user's own, however long ("" when it cannot be read).
std::string SavedExcludeAddins(const char* optionsKey) {
  try {
    return registry::GetString(Hive::CurrentUser, optionsKey, kExcludeAddins).value_or("");
  } catch (const std::exception&) {
    return {};
  }
}

// Creation by ProgID with every class context, then the tool's repository interface.
com::IDispatch* CreateRepository() {
  com::CLSID clsid;
  if (com::FAILED(com::CLSIDFromProgID(kRepositoryProgId, clsid))) return nullptr;
  com::ComPtr<com::IUnknown> unknown;
  if (com::FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_ALL, com::IUnknown::kIID, unknown.PutVoid())) ||
      !unknown)
    return nullptr;
  // The object runs already: an in-process server needs no separate start.
  com::ComPtr<valdo::modeltool::IRepository> repository = unknown.As<valdo::modeltool::IRepository>();
  return repository ? static_cast<com::IDispatch*>(repository.Detach()) : nullptr;
}

}  // namespace

bool IsTool64Bit(const std::string& executablePath) { return valdo::win::IsX64Executable(executablePath); }

bool CollectAddinsToExclude(Hive root, std::string_view addinsKey, View view,
                            std::vector<std::string>& list, bool& ownAddin) {
  std::vector<std::string> names;
  try {
    if (!registry::KeyExists(root, addinsKey, view)) {
      OutputDebugString("REG Open Error 3");
      return false;
    }
    names = registry::EnumSubKeys(root, addinsKey, view);
  } catch (const std::exception&) {
    OutputDebugString("REG Open Error 3");
    return false;
  }
  for (const std::string& name : names) {
    std::string progId;
    if (!ReadRegistryString(root, std::string(addinsKey) + "\\" + name, view, "", progId)) progId.clear();
    if (progId == kOwnAddinProgId) {
      ownAddin = true;
    } else if (progId != kToolSysMLProgId && progId != kToolUsdmProgId &&
               std::find(list.begin(), list.end(), name) == list.end()) {
      list.push_back(name);
    }
  }
  return true;
}

std::string JoinExcludeList(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : ",") + n;
  return joined;
}

com::IDispatch* ConnectRepository() {
  try {
    std::string path;
    bool found = GetTLPath(View::Default, path) || GetTLPath(View::Registry64, path);
    bool is64 = found && IsTool64Bit(path);
    char line[32];
    std::snprintf(line, sizeof line, "is64[%x]", is64 ? 1 : 0);
    OutputDebugString(line);
    const char* optionsKey = is64 ? kToolOptionsKey64 : kToolOptionsKey32;
    const char* addinsKey = is64 ? kAddinsKey64 : kAddinsKey32;

    // The user's value is saved, replaced and put back under one lock of the user, so that a
    // second connect at the same time never takes the replaced list for the user's own.
    valdo::win::UserLock exclusive(kExcludeAddinsLockName);
    std::string saved = SavedExcludeAddins(optionsKey);
    std::vector<std::string> list;
    bool ownAddin = false;
    CollectAddinsToExclude(Hive::LocalMachine, addinsKey, is64 ? View::Registry64 : View::Default, list, ownAddin);
    CollectAddinsToExclude(Hive::CurrentUser, addinsKey, View::Default, list, ownAddin);
    if (!ownAddin) return nullptr;
    if (!SetRegValue(Hive::CurrentUser, optionsKey, kExcludeAddins, JoinExcludeList(list))) return nullptr;

    com::IDispatch* created = nullptr;
    try {
      created = CreateRepository();
      if (created) com::Invoke(created, kStartDispId, com::DISPATCH_METHOD);
    } catch (const std::exception& e) {
      // The object stands; the tool may have loaded fewer add-ins than it should.
      OutputDebugString(std::string("ConnectRepository start failed [") + e.what() + "]");
    }
    SetRegValue(Hive::CurrentUser, optionsKey, kExcludeAddins, saved);
    g_keptRepository = created;
    return g_keptRepository;
  } catch (...) {
    return nullptr;
  }
}

int32_t CloseRepository() {
  g_keptRepository = nullptr;
  return 1;
}

}  // namespace quillet
