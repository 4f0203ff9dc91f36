// Which characters a reference name may hold: the stored texts join names with separators
// and do not escape them ("k=v;" order texts, "sName=…,sColor=…;" colour texts, the category
// enumeration "Values=a,b;", one-per-line notes), so a name holding one would come back as
// other names (a category "A,B" as two categories with fresh counters). Such names are
// refused with error 5.
#pragma once

#include <string_view>

namespace tessaly {

inline constexpr std::string_view kTypeNameForbidden = ";=\r\n";
inline constexpr std::string_view kStatusNameForbidden = ",;=\r\n";
inline constexpr std::string_view kCategoryNameForbidden = ",;\r\n";

// Raises 5 "<what> "<name>" cannot hold ..." when the name holds one of the characters.
void RequireStorableName(std::string_view name, std::string_view forbidden, std::string_view what);

}  // namespace tessaly
