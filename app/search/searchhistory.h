// The recent values of a search dialog's fields in the application profile: one section per
// dialog kind, and per field the keys "<key word>0" to "<key word>9", 0 the most recent.
//
// Loading stops at the first empty or missing value. Saving writes a typed text at position 0
// and the list after it, or the list from position 0 when nothing was typed; nothing is ever
// deleted, so values stored further down than the list reaches stay, and a typed text already
// in the list is stored again (the older copy moves one place down). Failed writes are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dorvane::search {

// Stored names: the profile sections of the dialog kinds.
inline constexpr const char* kFindSection = "Search";
inline constexpr const char* kMemberFilterSection = "SearchAssignedMember";
inline constexpr const char* kCommentFilterSection = "SearchComment";
inline constexpr const char* kFileFilterSection = "SearchFile";
inline constexpr const char* kItemFilterSection = "SearchItem";
inline constexpr const char* kTestItemFilterSection = "SearchTestItem";
inline constexpr const char* kUpdateLogFilterSection = "SearchUpdateLog";
inline constexpr int kHistoryDepth = 10;

std::vector<std::string> LoadFieldHistory(std::string_view section, std::string_view keyWord);
// typed: the text the user typed (empty when an entry was chosen or the field is empty).
void SaveFieldHistory(std::string_view section, std::string_view keyWord, const std::string& typed,
                      const std::vector<std::string>& entries);

}  // namespace dorvane::search
