// The document template "Requirements Document" that every shipped project carries: a title
// block, numbered package headings, and per requirement its heading, a table of its main
// attributes, its detail, relations and public comments.
#pragma once

#include <string>

namespace dorvane::shipped {

inline constexpr const char* kRequirementsDocumentName = "Requirements Document";

// The template as the tool stores it (t_document.StrContent): RTF with the generator's sections.
std::string RequirementsDocumentTemplate();

}  // namespace dorvane::shipped
