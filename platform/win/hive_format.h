// The registry-export text format of one hive file, read and written.
#pragma once

#include <string>
#include <string_view>

#include "hive_key.h"

namespace valdo::win::hive {

// File format constant: the first line of every hive file.
inline constexpr std::string_view kFileHeader = "Windows Registry Editor Version 5.00";

// Parses a whole hive file whose keys must all lie below hiveName ("HKEY_CURRENT_USER").
// Throws RegistryError naming source and line for anything it cannot read.
Key ParseHiveText(std::string_view text, std::string_view hiveName, std::string_view source);

std::string FormatHiveText(const Key& root, std::string_view hiveName);

}  // namespace valdo::win::hive
