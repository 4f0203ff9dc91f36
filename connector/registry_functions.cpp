/*
 * Reads and writes single registry strings, and finds the tool's executable through two chained
 * reads. GetTLPath relies on ReadRegistryString for both: the class id from the first forms the
 * key of the second, and a failure of either ends the search. Exceptions from the registry calls
 * are caught where they occur and become false plus a debug text, so callers need only test the
 * result.
 */
#include "registry_functions.h"

#include <filesystem>

#include "platform/text/utf.h"
#include "platform/win/debug_output.h"

namespace quillet {
namespace {

using valdo::win::OutputDebugString;
namespace registry = valdo::win::registry;

constexpr size_t kBufferBytes = 1024;

}  // namespace

bool ReadRegistryString(Hive root, std::string_view subkey, View view, std::string_view valueName,
                        std::string& text) {
  text.clear();
  try {
    if (!registry::KeyExists(root, subkey, view)) {
      OutputDebugString("REG Open Error 1");
      return false;
    }
    auto value = registry::GetString(root, subkey, valueName, view);
    // The limit counts UTF-16 bytes including the terminator, not the UTF-8 length: 511 units give
    // (511 + 1) * 2 = 1024 and pass, 512 give 1026 and fail.
    if (!value || (valdo::text::Utf8ToUtf16(*value).size() + 1) * 2 > kBufferBytes) {
      OutputDebugString("REG Open Error 2");
      return false;
    }
    text = value->substr(0, value->find('\0'));
    return true;
  } catch (const std::exception&) {
    OutputDebugString("REG Open Error 1");
    return false;
  }
}

bool GetTLPath(View view, std::string& path) {
  path.clear();
  OutputDebugString("GetTLPath " + std::to_string(view == View::Registry64 ? kKeyWow6464Key : 0));
  std::string clsid;
  if (!ReadRegistryString(Hive::ClassesRoot, "TL.App\\CLSID", view, "", clsid)) return false;
  OutputDebugString(clsid);
  std::string server;
  if (!ReadRegistryString(Hive::ClassesRoot, "CLSID\\" + clsid + "\\LocalServer32", view, "", server))
    return false;
  if (!server.empty() && server.front() == '"') server.erase(0, 1);
  if (!server.empty() && server.back() == '"') server.pop_back();
  OutputDebugString(server);
  std::error_code ec;
  // The error_code overload answers false instead of throwing, which matters because no try block
  // surrounds this call.
  if (server.empty() || !std::filesystem::is_regular_file(server, ec)) return false;
  path = server;
  return true;
}

bool SetRegValue(Hive root, std::string_view subkey, std::string_view valueName, std::string_view text) {
  try {
    if (!registry::KeyExists(root, subkey)) {
      OutputDebugString("SetRegValue ERROR 1");
      return false;
    }
  } catch (const std::exception&) {
    OutputDebugString("SetRegValue ERROR 1");
    return false;
  }
  try {
    registry::SetString(root, subkey, valueName, text);
    return true;
  } catch (const std::exception&) {
    OutputDebugString("SetRegValue ERROR 2");
    return false;
  }
}

}  // namespace quillet
