// A second program connecting at the same time: loads the connector library given, connects
// once and closes. Exit status 0 when an object came back.
// Usage: quillet_connect_helper <Quillet.so>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

#include "platform/com/dispatch.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  auto connect = reinterpret_cast<valdo::com::IDispatch* (*)()>(dlsym(library, "ConnectRepository"));
  auto close = reinterpret_cast<int32_t (*)()>(dlsym(library, "CloseRepository"));
  if (!connect || !close) return 4;
  valdo::com::IDispatch* repository = connect();
  if (!repository) return 5;
  repository->Release();
  close();
  return 0;
}
