/*
 * Turns the registry's record of the tool into a path, a bitness and a registry root, each step
 * resting on the one before. GetTLRegistryPath asks Is64BitTL, which reads the header of the file
 * that GetCachedTLPath names, and that runs GetTLPath for one or both views. The first call
 * therefore does the registry and file work. Its outcome stays for the life of the instance,
 * failures included, so a tool installed later goes unnoticed.
 */
#include "shell/toolinstallation.h"

#include <filesystem>

#include "platform/text/utf.h"
#include "platform/win/executable_image.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

namespace registry = valdo::win::registry;
using valdo::win::View;

constexpr size_t kRegistryBufferBytes = 1024;
constexpr const char* kRegistryRoot64 = "Software\\Valdo Systems\\TL64\\TL\\";
constexpr const char* kRegistryRoot32 = "Software\\Valdo Systems\\TL400\\TL\\";

View ViewOf(uint32_t flags) { return (flags & kKeyWow6464Key) ? View::Registry64 : View::Default; }

}  // namespace

ToolInstallation& ToolInstallation::Instance() {
  static ToolInstallation instance;
  return instance;
}

bool ToolInstallation::ReadRegistryString(valdo::win::Hive root, std::string_view subKey, uint32_t flags,
                                          std::string_view valueName, std::string& text) {
  text.clear();
  try {
    if (!registry::KeyExists(root, subKey, ViewOf(flags))) {
      TraceLog("REG Open Error 1");
      return false;
    }
    std::optional<std::string> value = registry::GetString(root, subKey, valueName, ViewOf(flags));
    // The limit counts UTF-16 units, not UTF-8 bytes: 511 units need (511 + 1) * 2 = 1024 bytes
    // and pass, 512 need 1026 and fail.
    if (!value || (valdo::text::Utf8ToUtf16(*value).size() + 1) * 2 > kRegistryBufferBytes) {
      TraceLog("REG Open Error 2");
      return false;
    }
    // Without a NUL, find gives npos and the whole value is kept.
    text = value->substr(0, value->find('\0'));
    return true;
  } catch (const std::exception&) {
    TraceLog("REG Open Error 1");
    return false;
  }
}

bool ToolInstallation::GetTLPath(uint32_t flags, std::string& path) {
  path.clear();
  TraceLog("GetTLPath %d", static_cast<int>(flags));
  std::string clsid;
  if (!ReadRegistryString(valdo::win::Hive::ClassesRoot, "TL.App\\CLSID", flags, "", clsid)) return false;
  std::string server;
  if (!ReadRegistryString(valdo::win::Hive::ClassesRoot, "CLSID\\" + clsid + "\\LocalServer32", flags, "", server))
    return false;
  if (!server.empty() && server.front() == '"') server.erase(0, 1);
  if (!server.empty() && server.back() == '"') server.pop_back();
  std::error_code ec;
  // The error_code overload reports a bad path as false instead of throwing.
  if (server.empty() || !std::filesystem::is_regular_file(server, ec)) return false;
  path = server;
  return true;
}

const std::string& ToolInstallation::GetCachedTLPath() {
  if (!path_) {
    std::string path;
    // A failed look-up leaves path empty, so the second result needs no check.
    if (!GetTLPath(0, path)) GetTLPath(kKeyWow6464Key, path);
    path_ = path;
  }
  return *path_;
}

bool ToolInstallation::Is64BitTL() {
  if (bitness_ == 0) {
    // Set before the header is read, so a failed read settles on 32 and is not tried again.
    bitness_ = 32;
    if (auto header = valdo::win::ReadPeHeaderStart(GetCachedTLPath())) {
      TraceLog("CDorvaneApp::Is64BitTL [%x]", header->MachineLowByte());
      if (header->IsX64()) bitness_ = 64;
    }
  }
  return bitness_ == 64;
}

std::string ToolInstallation::GetTLRegistryPath(std::string_view subKey) {
  return std::string(Is64BitTL() ? kRegistryRoot64 : kRegistryRoot32) + std::string(subKey);
}

}  // namespace dorvane
