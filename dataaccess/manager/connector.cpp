/*
 * Loads the connector library on demand and forwards two calls to its exports. Each call goes
 * through Bind, which looks the export up once and has Library open the file that LibraryPath
 * places beside this module.
 */
#include "manager/connector.h"

#include <dlfcn.h>

#include <filesystem>

#include "manager/errorhandler.h"

namespace tessaly::connector {

namespace {

void* Library() {
  static void* handle = nullptr;
  if (!handle) {
    std::string path = LibraryPath();
    // A failed load leaves handle null, so the next call tries again.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) Raise(kErrFileNotFound, "File not found: " + path);
  }
  return handle;
}

template <class Fn>
Fn Bind(Fn& slot, const char* name) {
  if (!slot) {
    slot = reinterpret_cast<Fn>(dlsym(Library(), name));
    if (!slot)
      Raise(kErrDllEntryPoint, std::string("Can't find DLL entry point ") + name + " in " + kConnectorFileName);
  }
  return slot;
}

}  // namespace

std::string LibraryPath() {
  Dl_info info{};
  // dladdr names the module that holds this function's own code; from "/opt/a/x.so" the folder is
  // "/opt/a".
  std::string self = dladdr(reinterpret_cast<const void*>(&LibraryPath), &info) && info.dli_fname ? info.dli_fname : "";
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + kConnectorFileName;
}

bool Available() {
#if TESSALY_CONNECTOR_IN_BUILD
  return true;
#else
  std::error_code ec;
  return std::filesystem::exists(LibraryPath(), ec);
#endif
}

valdo::com::ComPtr<valdo::com::IDispatch> ConnectRepository() {
  static ConnectRepositoryFn fn = nullptr;
  // Takes over the reference the export hands out, without adding one.
  return valdo::com::AdoptRef(Bind(fn, "ConnectRepository")());
}

int32_t CloseRepository() {
  static CloseRepositoryFn fn = nullptr;
  return Bind(fn, "CloseRepository")();
}

}  // namespace tessaly::connector
