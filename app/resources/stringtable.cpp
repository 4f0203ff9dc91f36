/*
 * Looks up the program's texts by number, resolves "MSG:" keys into them and formats text in the
 * manner of printf.
 */
#include "resources/stringtable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "resources/stringtable_data.h"

namespace dorvane {

const char* FindResourceString(uint32_t id) {
  const auto& table = resources::StringTable();
  // The binary search relies on the table being sorted by ascending id.
  auto it = std::lower_bound(table.begin(), table.end(), id,
                             [](const resources::StringEntry& e, uint32_t key) { return e.id < key; });
  return it != table.end() && it->id == id ? it->text : nullptr;
}

std::string ResourceString(uint32_t id) {
  const char* text = FindResourceString(id);
  // An unknown number gives an empty string, as std::string must not be built from a null pointer.
  return text ? text : "";
}

std::string ResolveMessageKey(std::string_view text) {
  if (!text.starts_with("MSG:")) return std::string(text);
  std::string number(text.substr(4));
  char* end = nullptr;
  std::string shown = ResourceString(static_cast<uint32_t>(std::strtoul(number.c_str(), &end, 10)));
  // "MSG:<number>:<argument>": the argument takes the place of the string's "%s"; it is never
  // used as a format.
  const size_t colon = static_cast<size_t>(end - number.c_str());
  // For "MSG:285:Cost" the number ends at index 3, and everything after that colon is the
  // argument, further colons included.
  if (colon < number.size() && number[colon] == ':') {
    const size_t at = shown.find("%s");
    if (at != std::string::npos) shown.replace(at, 2, number.substr(colon + 1));
  }
  return shown;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatTextV(format, args);
  va_end(args);
  return out;
}

std::string FormatTextV(const char* format, va_list args) {
  va_list again;
  // The first vsnprintf uses up args while measuring, so the second needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  std::string out;
  if (n > 0) {
    // One extra byte takes the terminating null and is cut off again afterwards.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace dorvane
