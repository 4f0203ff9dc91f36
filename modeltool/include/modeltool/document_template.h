// The one failure of a document template that callers tell apart: a section name the document
// generator does not know. The tool's last error then reads as UnknownSectionError makes it, and
// UnknownSectionOf gives the name back, so a caller can say it in its own words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace valdo::modeltool {

inline constexpr std::string_view kUnknownSectionText = "The document template has an unknown section: ";

inline std::string UnknownSectionError(std::string_view section) {
  return std::string(kUnknownSectionText) + std::string(section);
}

inline std::optional<std::string> UnknownSectionOf(std::string_view error) {
  if (error.substr(0, kUnknownSectionText.size()) != kUnknownSectionText) return std::nullopt;
  return std::string(error.substr(kUnknownSectionText.size()));
}

}  // namespace valdo::modeltool
