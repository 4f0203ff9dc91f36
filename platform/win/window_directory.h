// The windows folder of the runtime folder: endpoint names, window handles and the cached
// listing behind FindWindow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace valdo::win::windows {

// "<class>.<pid>.<n>": the file name of an endpoint's socket.
std::string EndpointName(std::string_view className, int pid, std::uint32_t n);
HWND MakeHandle(int pid, std::uint32_t n);
inline int PidOf(HWND window) { return static_cast<int>(window >> 32); }
// A number for a new window of this process. Random rather than counted: every module that
// links this library has its own counters, but handles must not collide within the process.
std::uint32_t NewWindowNumber();

// The title beside an endpoint; written atomically, read by FindWindow.
void WriteTitle(const std::string& folder, const std::string& endpointName, std::string_view title);
void RemoveEndpoint(const std::string& folder, const std::string& endpointName);

HWND Find(std::string_view className, std::optional<std::string_view> title);
struct Listed {
  HWND window = 0;
  std::string className;
  std::string title;
  int pid = 0;
};
// Every live window, newest first.
std::vector<Listed> List();

// The socket path of a live window; nullopt (and its files removed) when it is gone.
std::optional<std::string> PathOf(HWND window);
// A window whose socket refuses connections: its files go.
void Forget(HWND window);

}  // namespace valdo::win::windows
