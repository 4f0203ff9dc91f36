// The tool keys of the attached items' handles: the texts by which IDFuctory maps an item's
// handle to the entry the tool knows. Part of the handle maps only while a project is open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/types.h"

namespace tessaly::ItemKeys {

// "<element ID>##<text>": files (the address) and references stored as file entries (the URI).
std::string OfEntry(int32_t elementId, std::string_view text);
// "<element ID>##<class>##<name>".
std::string OfTest(int32_t elementId, int32_t testClass, std::string_view name);
// "<element ID>##<member>##<role>".
std::string OfMember(int32_t elementId, std::string_view name, std::string_view role);
// The owning requirement's handle (TypeRequirement, keyed by its element ID).
TLAID Requirement(int32_t elementId);
// The numeric tool key of a handle; 0 when it is not mapped.
int32_t NumberOf(TLAID tlaid);
// The pieces of a text between separators, empty ones included.
std::vector<std::string> Pieces(std::string_view text, std::string_view separator);
// The text tool key of a handle split at "##".
std::vector<std::string> FieldsOf(TLAID tlaid);

}  // namespace tessaly::ItemKeys
