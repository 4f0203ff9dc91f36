// Lookups of requirement categories and of stereotype and type names in the open project's
// reference data (module GlobalFunctions).
//
// They read Globals().ProjectReferenceData; without reference data they answer as for a
// project that has none (no categories, empty maps).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/dispatch.h"

namespace tessaly::GlobalFunctions {

// The first category named name (exactly) when name is not empty; else, or when none matched,
// the first whose object type equals objectType (when that is not empty); else the first
// category when fallBackToFirst; else none.
valdo::com::ComPtr<valdo::com::IDispatch> FindRequirementCategory(std::string_view name, std::string_view objectType,
                                                                  bool fallBackToFirst);

// The mapped stereotype of a type name (the name itself when unmapped), and back.
std::string GetStereotypeByTypeName(const std::string& typeName);
std::string GetTypeNameByStereotype(const std::string& stereotype);

// The type of the first stereotype in list (split at ",", blanks trimmed) that differs from
// skip ignoring case; when there is none, the type mapped from qualified, else the type of the
// last entry. The list unchanged on failure.
std::string GetTypeNameFromStereotypeList(const std::string& list, std::string_view skip, const std::string& qualified);

// The type named by a stored stereotype text ("@STEREO;Name=x;FQName=P::x;@ENDSTEREO;"): the
// first stereotype without a profile-qualified name decides; else the last qualified name that
// is mapped; else (or on failure) the empty text.
std::string GetTypeNameFromStereotypeText(const std::string& text);

}  // namespace tessaly::GlobalFunctions
