// The fixed name tables several windows share: the window looks the option AppLookStyle
// selects, and the element kinds a requirement category can create. Each ends with an empty
// entry; comparisons are exact, with case.
#pragma once

#include <array>
#include <string_view>

namespace dorvane {

inline constexpr std::array<const char*, 12> AppLookStyleNames{
    "Windows 2000",       "Office XP",          "Windows XP",         "Office 2003",
    "Visual Studio 2005", "Visual Studio 2008", "Windows 7",          "Office 2007 (Blue)",
    "Office 2007 (Black)", "Office 2007 (Silver)", "Office 2007 (Aqua)", ""};

inline constexpr std::array<const char*, 8> ElementKindNames{"Requirement", "UseCase", "Change", "Issue",
                                                             "Feature",     "Risk",    "Task",   ""};

// The position of the first equal entry before the end entry, or -1.
int LookStylePosition(std::string_view name);
// The list position a stored element kind selects: its own, or 0 when it is none of them.
int ElementKindPosition(std::string_view kind);
// The Qt style that stands for a look; "Fusion" for the default look and unknown names. An
// empty setting counts as "Windows 2000".
const char* QtStyleForLook(std::string_view name);
// Positions 3 to 10 switch docking panes to smart docking.
bool LookUsesSmartDocking(std::string_view name);

}  // namespace dorvane
