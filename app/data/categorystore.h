// A requirement moved into another category and stored with its relations. Where the project
// numbers requirements per category, the ID is emptied first so that the store draws a new one
// from the new category's counter. The callers check locks and ask the user beforehand.
#pragma once

#include <string>

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

class CDorvaneData;

// Whether the project's IDs are counted per category.
bool NumbersByCategory(CDorvaneData& data);

enum class CategoryStore { Unchanged, Stored, Failed };

// Unchanged (nothing written) when the requirement is in that category already; Failed leaves
// the library's reason in the requirement's GetLastError().
CategoryStore StoreRequirementCategory(tessaly::_Requirement& requirement, const std::string& category,
                                       bool numbersByCategory);

}  // namespace dorvane
