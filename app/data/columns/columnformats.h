// Stored formats of the column model. These numbers and keys are written into projects, the
// registry and list files (saved column choices, user-defined attribute options, column
// widths); they cannot change without breaking what users already have stored.
#pragma once

#include <cstdint>

namespace dorvane::columns {

// Attribute numbers beyond the built-in caption ids.
inline constexpr int32_t kTranslationFirst = 50000;
inline constexpr int32_t kTranslationLast = 59999;
inline constexpr int32_t kTranslationNumbersPerLanguage = 3;  // summary, alias, detail
inline constexpr int32_t kUserAttributeFirst = 60001;
inline constexpr int32_t kUserAttributeLast = 60099;
// Added to a number: the attribute of a relation's other end (relation lists).
inline constexpr int32_t kOtherEndOffset = 0x20000;
// Added to a number inside a saved column choice only: the column is marked (editable in place).
inline constexpr int32_t kColumnMarker = 0x10000;

// Attribute kind codes, shared with list sorting and the user-defined attribute types.
inline constexpr int32_t kKindText = 1;
inline constexpr int32_t kKindNumber = 2;
inline constexpr int32_t kKindChoice = 4;
inline constexpr int32_t kKindFlag = 8;
inline constexpr int32_t kKindDate = 16;
inline constexpr int32_t kKindMultiLine = 32;
inline constexpr int32_t kKindPlaceholder = 128;
inline constexpr int32_t kKindIcon = 256;
inline constexpr int32_t kKindComputed = 512;

// Flag bits of an attribute item.
inline constexpr int32_t kFlagReadOnly = 0x100;
inline constexpr int32_t kFlagNotListEditable = 0x200;
inline constexpr int32_t kFlagNeverImported = 0x400;
inline constexpr int32_t kFlagPlaceholder = 0x800;
inline constexpr int32_t kFlagImportNewOnly = 0x1000;
inline constexpr int32_t kFlagNeverExported = 0x2000;

// Group bits of an attribute item.
inline constexpr int32_t kGroupListFileOnly = 1;
inline constexpr int32_t kGroupNotOnAttributePage = 2;
inline constexpr int32_t kGroupRelationColumns = 4;

// Sort modes.
inline constexpr int32_t kSortDefault = 0;
inline constexpr int32_t kSortAsText = 1;
inline constexpr int32_t kSortIdAsNumber = 64;

// Column widths in the program's profile: section "Settings", key filled with the full number.
inline constexpr const char* kColumnWidthKeyFormat = "ListColumnWidth%d";

// Setting keys of the saved column choices (option map; some are application settings).
inline constexpr const char* kRequirementListKey = "RequirementListItemList";
inline constexpr const char* kPackageListKey = "PackageListItemList";
inline constexpr const char* kRelationListKey = "RelationListItemList";
inline constexpr const char* kRequirementLogListKey = "RequirementLogListItemList";
inline constexpr const char* kAssignedMemberListKey = "AssignedMemberListItemList";
inline constexpr const char* kFileListKey = "FileListItemList";
inline constexpr const char* kCommentListKey = "CommentListItemList";
inline constexpr const char* kTestItemListKey = "TestItemListItemList";
inline constexpr const char* kUMLItemListKey = "ItemReferenceListItemList";

// User-defined attributes in the project: the list option and the tagged-value type entries.
inline constexpr const char* kUserAttributeListOption = "ExAttributes";
inline constexpr const char* kTagTypeHead = "Type=";
inline constexpr const char* kTagValuesHead = "Values=";
inline constexpr const char* kTagDefaultHead = "Default=";
inline constexpr const char* kTagUserDefinedHead = "DorvaneUserDefinedAttribute=";

}  // namespace dorvane::columns
