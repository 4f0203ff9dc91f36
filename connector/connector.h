// The repository connector Quillet: the modelling tool's repository object, created while the
// tool's other add-ins are held back through its per-user option ExcludeAddins.
//
// ConnectRepository lists every add-in registered for the tool (the add-ins key below
// HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER) except the system's SysML add-in and the two
// SysML add-ins of the tool, writes that list as ExcludeAddins, creates "TL.Repository",
// starts it (DISPID 132, where the tool reads the option and loads its add-ins) and writes the
// option's previous text back. It does so only when the system's SysML add-in is registered;
// otherwise, or when the option cannot be written or the object cannot be created, it answers
// null and the caller creates the repository itself. The answered object carries one reference
// that the caller owns; the connector keeps the pointer without a reference until
// CloseRepository, which forgets it and answers 1. Debug texts go to the debugger output only;
// no exception leaves. Not thread-safe: the caller's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltool/tool_registry.h"
#include "platform/com/idispatch.h"
#include "registry_functions.h"

namespace quillet {

// The registry places by the tool's bitness: the tool's own names (modeltool/tool_registry.h).
using valdo::modeltool::kAddinsKey32;
using valdo::modeltool::kAddinsKey64;
using valdo::modeltool::kToolOptionsKey32;
using valdo::modeltool::kToolOptionsKey64;
inline constexpr const char* kExcludeAddins = valdo::modeltool::kExcludeAddinsValue;
// The ProgIDs never held back; the first also decides whether the connector acts at all.
inline constexpr const char* kOwnAddinProgId = "Sysbrace.MainClass";
inline constexpr const char* kToolSysMLProgId = "SysMLPlug.CSysMLPlug";
inline constexpr const char* kToolUsdmProgId = "USDMAssist.Connector";
inline constexpr const char* kRepositoryProgId = "TL.Repository";
inline constexpr int32_t kStartDispId = 132;

// True when the executable's PE header names the x64 machine; false for every other file,
// one that cannot be read included.
bool IsTool64Bit(const std::string& executablePath);

// Adds the add-ins of one root to the list (a step of ConnectRepository): false ("REG Open
// Error 3") when the key cannot be opened, list and flag unchanged.
bool CollectAddinsToExclude(Hive root, std::string_view addinsKey, View view,
                            std::vector<std::string>& list, bool& ownAddin);

// The names joined by "," (no blanks, no comma at either end).
std::string JoinExcludeList(const std::vector<std::string>& names);

valdo::com::IDispatch* ConnectRepository();
int32_t CloseRepository();

}  // namespace quillet
