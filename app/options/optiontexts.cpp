/*
 * Looks a text up in a small table of its own first and in the program's string table otherwise.
 */
#include "options/optiontexts.h"

#include <algorithm>
#include <iterator>

#include "resources/stringtable.h"

namespace dorvane {

namespace {
struct Entry {
  uint32_t id;
  const char* text;
};
// Keep sorted by ascending id: OptionText searches by halves and could miss an entry out of order,
// falling through to the string table.
constexpr Entry kTexts[] = {
    {218, "Type"},
    {285, "Duplicate names."},
    {299, "Types"},
    {309, "Options"},
    {462, "Failed to delete; it is currently in use."},
    {499, "Description"},
    {502, "unexpected error occurred."},
    {504, "Project Options"},
    {505, "Local Options"},
    {567, "The name is too long."},
    {667, "You have unsaved data. Continue?"},
    {733, "You have unsaved changes in list. Close without saving?"},
};
}  // namespace

std::string OptionText(uint32_t id) {
  auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                             [](const Entry& e, uint32_t key) { return e.id < key; });
  if (it != std::end(kTexts) && it->id == id) return it->text;
  return ResourceString(id);
}

std::string ErrorOccurredText(const std::string& reason) {
  std::string text = OptionText(287);
  // Only the first "%s" is replaced; a text without one is returned without the reason.
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, reason);
  return text;
}

}  // namespace dorvane
