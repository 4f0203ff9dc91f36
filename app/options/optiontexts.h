// The option pages' texts by their string numbers (the numbers other parts of the program and
// the data-access library also use).
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace dorvane {

// The text of string id; falls back to the program's string table.
std::string OptionText(uint32_t id);

// String 287 "Error occurred.(%s)" naming the reason.
std::string ErrorOccurredText(const std::string& reason);

// Texts between the pages' widgets and the data layer (UTF-8 both ways).
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace dorvane
