// Makers of an element's tests, file entries and issues for the collections (null when there
// is no such row; a new entry is stored at its Update).
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "project.h"

namespace valdo::modeltool {

com::ComPtr<com::IDispatch> LoadTest(const ProjectRef& p, int64_t id);
com::ComPtr<com::IDispatch> NewTest(const ProjectRef& p, int64_t owner, const std::string& name,
                                    const std::string& type);
com::ComPtr<com::IDispatch> LoadFile(const ProjectRef& p, int64_t id);
com::ComPtr<com::IDispatch> NewFile(const ProjectRef& p, int64_t owner, const std::string& name,
                                    const std::string& type);
com::ComPtr<com::IDispatch> LoadIssue(const ProjectRef& p, int64_t id);
com::ComPtr<com::IDispatch> NewIssue(const ProjectRef& p, int64_t owner, const std::string& name,
                                     const std::string& type);

}  // namespace valdo::modeltool
