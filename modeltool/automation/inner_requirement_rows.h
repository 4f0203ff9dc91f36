// Makers of an element's inner requirements for its collection (null when there is no such
// row; a new one is stored at its Update).
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "project.h"

namespace valdo::modeltool {

com::ComPtr<com::IDispatch> LoadInnerRequirement(const ProjectRef& p, int64_t id);
com::ComPtr<com::IDispatch> NewInnerRequirement(const ProjectRef& p, int64_t owner, const std::string& name,
                                                const std::string& type);

}  // namespace valdo::modeltool
