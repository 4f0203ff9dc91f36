// The Sysbrace module: its class, the registration entry points and DllInstall.
#include <cctype>
#include <string>

#include "platform/com/server.h"
#include "sysbrace.h"

namespace {

bool IsUser(const char* commandLine) {
  std::string text = commandLine ? commandLine : "";
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text == "user";
}

}  // namespace

VALDO_COM_SERVER({dorvane::sysbrace::kClsidMainClass, dorvane::sysbrace::kProgId, "MainClass Class",
                  &valdo::com::CreateComObject<dorvane::sysbrace::CMainClass>}, )

// Registration per user ("user") and for the machine write the same classes here: the
// platform has one class registry for the user.
extern "C" VALDO_EXPORT valdo::com::HRESULT DllInstall(int install, const char* commandLine) {
  (void)IsUser(commandLine);
  if (!install) return DllUnregisterServer();
  valdo::com::HRESULT hr = DllRegisterServer();
  if (valdo::com::FAILED(hr)) DllUnregisterServer();
  return hr;
}
