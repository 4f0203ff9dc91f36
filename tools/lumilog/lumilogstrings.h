// The log monitor's texts by their string numbers, and its settings key.
#pragma once

namespace lumilog {

inline constexpr int kDocumentString = 128;
inline constexpr int kColumnCaptionDate = 129;  // 130 time(ms), 131 value, 132 message

// The parts of document string 128.
inline constexpr const char* kWindowTitle = "Lumilog";
inline constexpr const char* kDefaultDocumentName = "Lumil";
inline constexpr const char* kSaveFilter = "log files (*.txt)";
inline constexpr const char* kDefaultExtension = ".txt";

// Per-user settings: HKCU "Software\ValdoSystems Merov\Lumilog", section "Settings".
inline constexpr const char* kSettingsKey = "Software\\ValdoSystems Merov\\Lumilog\\Settings";
inline constexpr const char* kColoredValue = "Colored";

// The text of a string number; empty for an unknown one.
const char* LoadString(int id);

}  // namespace lumilog
