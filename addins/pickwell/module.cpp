// The Pickwell module: its class, the registration entry points and DllInstall.
#include "pickwell.h"
#include "platform/com/server.h"
#include "platform/win/debug_output.h"

VALDO_COM_SERVER({dorvane::pickwell::kClsidMainClass, dorvane::pickwell::kProgId, "MainClass Class",
                  &valdo::com::CreateComObject<dorvane::pickwell::CMainClass>, "Free"}, )

// Per user ("user") and for the machine write the same classes: the platform has one class
// registry for the user.
extern "C" VALDO_EXPORT valdo::com::HRESULT DllInstall(int install, const char*) {
  if (!install) return DllUnregisterServer();
  valdo::win::OutputDebugString("DllRegisterServer");
  valdo::com::HRESULT hr = DllRegisterServer();
  if (valdo::com::FAILED(hr)) DllUnregisterServer();
  return hr;
}
