/*
 * Binds the message library at run time: LibraryPath joins the running program's folder with the
 * library's file name, Init loads that file, and Resolve looks each entry point up by name and
 * stores it in the member that callers then use. Init must have answered true before such a call.
 */
#include "shell/message/message.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/win/debug_output.h"

namespace dorvane {

namespace {

// F is deduced from the member, so dlsym's untyped address takes that member's own function type.
template <class F>
bool Resolve(void* library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(::dlsym(library, name));
  return entry != nullptr;
}

}  // namespace

std::string CMessage::LibraryPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The empty path makes Init skip dlopen and answer false.
  if (ec) return {};
  return (self.parent_path() / RELAYBOX_LIBRARY_FILE).string();
}

bool CMessage::Init() {
  std::string path = LibraryPath();
  valdo::win::OutputDebugString(path);
  // An absolute path: the loader's search (and so the current directory) never takes part.
  void* library = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    valdo::win::OutputDebugString("CMessage::Init LoadLibrary Fail");
    return false;
  }
  bool all = Resolve(library, "SetTargetProjectGUID", SetTargetProjectGUID);
  // Resolve stands left of && so that it runs even when an earlier name was missing; one miss
  // keeps all false to the end.
  all = Resolve(library, "FindTargetInstance", FindTargetInstance) && all;
  all = Resolve(library, "UpdateRequirement", UpdateRequirement) && all;
  all = Resolve(library, "SelectRequirement", SelectRequirement) && all;
  all = Resolve(library, "CloseMessage", CloseMessage) && all;
  all = Resolve(library, "SetForeground", SetForeground) && all;
  all = Resolve(library, "FindTargetInstanceByPrefix", FindTargetInstanceByPrefix) && all;
  all = Resolve(library, "SendLineMessage", SendLineMessage) && all;
  all = Resolve(library, "SelectRequirementEx", SelectRequirementEx) && all;
  if (!all) return false;
  valdo::win::OutputDebugString("CMessage::Init Success");
  return true;
}

}  // namespace dorvane
