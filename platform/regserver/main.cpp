// Registers in-process server modules: loads each module and calls its DllRegisterServer
// (or DllUnregisterServer with /u). Exit code 0 when every module succeeded.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/hresult.h"

using valdo::com::HRESULT;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: regserver [/u] [/s] <module>...\n");
  return 2;
}

int Process(const std::string& path, bool unregister, bool silent) {
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    std::fprintf(stderr, "regserver: cannot load %s: %s\n", path.c_str(), dlerror());
    return 3;
  }
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(h, entry));
  if (!fn) {
    std::fprintf(stderr, "regserver: %s has no entry point %s\n", path.c_str(), entry);
    dlclose(h);
    return 4;
  }
  HRESULT hr = fn();
  if (valdo::com::FAILED(hr)) {
    // The module's reason lives in its own copy of the error info; the code is what we have.
    std::fprintf(stderr, "regserver: %s in %s failed with %s %s\n", entry, path.c_str(),
                 valdo::com::FormatHResult(hr).c_str(), valdo::com::HResultMessage(hr).c_str());
    return 5;
  }
  if (!silent) std::printf("%s succeeded in %s\n", entry, path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false, silent = false;
  std::vector<std::string> modules;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "/u" || a == "-u") unregister = true;
    else if (a == "/s" || a == "-s") silent = true;
    else if (a.empty() || a == "-h" || a == "--help") return Usage();
    else modules.push_back(a);
  }
  if (modules.empty()) return Usage();
  int rc = 0;
  for (const std::string& m : modules)
    if (int r = Process(m, unregister, silent)) rc = r;
  // Modules stay loaded until exit: their static objects may still be referenced.
  return rc;
}
