// Empty project files: the schema plus one model, the start of every new project.
#pragma once

#include <string>

namespace valdo::modeltool::storage {

// The name of the one model of a new project.
inline constexpr const char* kBaseModelName = "Model";

// Creates a new project file at path (which must not exist): the schema, a project GUID
// (usys_system 'ProjectGUID') and one model. Throws StorageError; leaves no file on failure.
void CreateBaseProject(const std::string& path);

// Makes a new project in an empty server database (its server project string) from a project
// file: the schema, then every row of every table of the file, in one transaction, so that a
// failure leaves the database empty. A new project (newProjectGuid, e.g. from a base project
// file) gets a project GUID of its own; a transferred one keeps the file's. Throws
// StorageError; the file is only read.
void TransferProject(const std::string& file, const std::string& serverProject, bool newProjectGuid);

}  // namespace valdo::modeltool::storage
