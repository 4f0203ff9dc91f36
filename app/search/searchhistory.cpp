/*
 * Keeps each field's values in consecutive numbered profile keys, which loading reads up to the
 * first gap and saving fills without leaving one.
 */
#include "search/searchhistory.h"

#include <utility>

#include "shell/profile.h"

namespace dorvane::search {

namespace {

std::string PositionKey(std::string_view keyWord, int position) {
  return std::string(keyWord) + std::to_string(position);
}

}  // namespace

std::vector<std::string> LoadFieldHistory(std::string_view section, std::string_view keyWord) {
  std::vector<std::string> values;
  for (int i = 0; i < kHistoryDepth; ++i) {
    std::string v = GetProfileString(section, PositionKey(keyWord, i), "");
    if (v.empty()) break;
    values.push_back(std::move(v));
  }
  return values;
}

void SaveFieldHistory(std::string_view section, std::string_view keyWord, const std::string& typed,
                      const std::vector<std::string>& entries) {
  std::vector<std::pair<std::string, std::string>> values;
  // Positions come from the count so far: with "abc" typed, the first entry gets position 1, and
  // of ten entries the last is dropped.
  if (!typed.empty()) values.emplace_back(PositionKey(keyWord, 0), typed);
  for (const std::string& e : entries) {
    if (static_cast<int>(values.size()) == kHistoryDepth) break;
    values.emplace_back(PositionKey(keyWord, static_cast<int>(values.size())), e);
  }
  // With nothing typed and no entries, the stored history stays untouched.
  if (!values.empty()) WriteProfileStrings(section, values);
}

}  // namespace dorvane::search
