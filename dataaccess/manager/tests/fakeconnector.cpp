// A connector library for the tests of the manager's binding, put beside a copy of the module
// as "Quillet.so". ConnectRepository answers a new "TL.Repository" object, or none when the
// environment variable TESSALY_FAKE_CONNECTOR is "none"; each call is appended as one line to
// the file named by TESSALY_FAKE_CONNECTOR_LOG. Built without exports as well, for the test of
// a library that lacks them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/com/factory.h"

#ifndef FAKE_CONNECTOR_WITHOUT_EXPORTS
namespace {

void Note(const char* call) {
  if (const char* path = std::getenv("TESSALY_FAKE_CONNECTOR_LOG")) std::ofstream(path, std::ios::app) << call << "\n";
}

}  // namespace

extern "C" VALDO_EXPORT valdo::com::IDispatch* ConnectRepository() {
  Note("ConnectRepository");
  const char* mode = std::getenv("TESSALY_FAKE_CONNECTOR");
  if (mode && std::strcmp(mode, "none") == 0) return nullptr;
  try {
    return valdo::com::CreateInstance<valdo::com::IDispatch>("TL.Repository").Detach();
  } catch (...) {
    return nullptr;
  }
}

extern "C" VALDO_EXPORT int32_t CloseRepository() {
  Note("CloseRepository");
  return 1;
}
#else
extern "C" VALDO_EXPORT int32_t NotAConnector() { return 0; }
#endif
