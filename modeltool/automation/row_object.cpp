#include "row_object.h"

namespace valdo::modeltool {

RowObject::RowObject(ProjectRef project, const storage::TableDef& def)
    : project_(std::move(project)), row_(def) {}

RowObject::RowObject(ProjectRef project, storage::Record row)
    : project_(std::move(project)), row_(std::move(row)) {}

com::Variant RowObject::dateOf(int field) const {
  double day = 0;
  std::string t = text(field);
  if (t.size() > 10 && t[10] == 'T') t[10] = ' ';
  if (t.empty() || !com::ParseOleDate(t, day)) return com::Variant();
  return com::Variant::Date(day);
}

bool RowObject::store(const char* source) {
  // A failed transaction leaves the project as it was; the object keeps its unsaved changes.
  storage::Record before = row_;
  try {
    WriteAtomically(*project_, lastError_, source, [&](storage::Database& db) {
    bool inserted = row_.id == 0;
    GuardWrite(*project_, db, guardGuids(db, inserted));
    if (inserted) {
      insertRow(db);
    } else if (!row_.update(db)) {
      throw com::Error(kToolError, "The object no longer exists in the project.", source);
    }
    afterStore(db, inserted);
    });
  } catch (...) {
    row_ = std::move(before);
    throw;
  }
  return true;
}

void RowObject::insertRow(storage::Database& db) {
  onInsert(db);
  row_.insert(db);
}

void RowObject::reload(const char* source) {
  ToolCall(lastError_, source, [&] {
    if (row_.id == 0) return;
    if (!row_.load(project_->database(), row_.id))
      throw com::Error(kToolError, "The object no longer exists in the project.", source);
  });
}

}  // namespace valdo::modeltool
