#include "project.h"

namespace valdo::modeltool {

storage::Database& Project::database() const {
  if (!db) throw com::Error(kToolError, "No project is open.", "TL.Repository");
  return *db;
}

void RaiseToolError(std::string& lastError, std::string_view source, const std::string& text) {
  lastError = text;
  throw com::Error(kToolError, text, std::string(source));
}

}  // namespace valdo::modeltool
