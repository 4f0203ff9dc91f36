// The tool's own registry places: its per-user options and the keys of its add-ins.
//
// The tool counts as the 32-bit tool unless the environment variable VALDO_TL_64BIT is "1"
// (the tool process's --64-bit sets it); that choice picks the "TL400" or "TL64" options key
// and the "TLAddins" or "TLAddins64" add-ins key. These names are shared with the connector
// and the main program: they cannot change.
#pragma once

#include <string>

namespace valdo::modeltool {

inline constexpr const char* kToolOptionsKey32 = "Software\\Valdo Systems\\TL400\\TL\\OPTIONS";
inline constexpr const char* kToolOptionsKey64 = "Software\\Valdo Systems\\TL64\\TL\\OPTIONS";
inline constexpr const char* kAddinsKey32 = "Software\\Valdo Systems\\TLAddins";
inline constexpr const char* kAddinsKey64 = "Software\\Valdo Systems\\TLAddins64";
inline constexpr const char* kExcludeAddinsValue = "ExcludeAddins";
inline constexpr const char* kSaveImageFrameValue = "SAVE_IMAGE_FRAME";
inline constexpr const char* kToolBitnessVariable = "VALDO_TL_64BIT";

bool IsTool64Bit();
// Below HKEY_CURRENT_USER.
std::string ToolOptionsKey();
// Below HKEY_LOCAL_MACHINE and then HKEY_CURRENT_USER.
std::string AddinsKey();

// Whether saved diagram images carry a frame: no when the options key is missing, yes when
// it exists without the value SAVE_IMAGE_FRAME, else yes exactly when the value is not 0 (the
// main program decides the same way and places its box map accordingly).
bool SaveImageFrame();

}  // namespace valdo::modeltool
