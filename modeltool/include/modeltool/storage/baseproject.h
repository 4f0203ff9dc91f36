// Empty project files: the schema plus one model, the start of every new project.
#pragma once

#include <string>

namespace valdo::modeltool::storage {

// The name of the one model of a new project.
inline constexpr const char* kBaseModelName = "Model";

// Creates a new project file at path (which must not exist): the schema, a project GUID
// (usys_system 'ProjectGUID') and one model. Throws StorageError; leaves no file on failure.
void CreateBaseProject(const std::string& path);

}  // namespace valdo::modeltool::storage
