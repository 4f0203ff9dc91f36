// Small helpers shared by the stand-in's tests: project files in the test's own folder.
#pragma once

#include <filesystem>
#include <string>

#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/database.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {

// A new base project (schema plus the model "Model") in a fresh folder.
inline std::string NewBaseProject(const std::string& hint, const char* name = "project.qtl") {
  std::string path = (testsupport::NewFolder(hint) / name).string();
  storage::CreateBaseProject(path);
  return path;
}

// Gives the file the platform's read-only attribute (no write bit), which the stand-in honours
// even for root.
inline void MakeReadOnly(const std::string& path) {
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
}

// The first column of the first row of a query, as an integer.
inline int64_t Count(storage::Database& db, const std::string& sql) {
  auto st = db.prepare(sql);
  st.step();
  return st.int64(0);
}

}  // namespace valdo::modeltool::testing
