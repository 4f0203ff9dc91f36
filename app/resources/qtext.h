// Texts between Qt widgets and the rest of the program, which keeps UTF-8 in std::string.
#pragma once

#include <QString>
#include <string>

namespace dorvane {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace dorvane
