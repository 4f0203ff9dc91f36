/*
 * Keeps the values of one database row in memory between automation calls and writes them back on
 * request. Setters change row_ alone; store settles the key, then runs the guard, the insert or
 * update and the afterStore hook as one repeatable write, and puts the old record back when it
 * fails. A key of 0 stands for a row without a known key, so store and reload settle it through
 * key before they decide anything.
 */
#include "row_object.h"

#include <cstdio>

#include "modeltool/storage/database.h"

namespace valdo::modeltool {

RowObject::RowObject(ProjectRef project, const storage::TableDef& def)
    : project_(std::move(project)), row_(def) {}

RowObject::RowObject(ProjectRef project, storage::Record row)
    : project_(std::move(project)), row_(std::move(row)) {}

RowObject::~RowObject() {
  // A key still to come is tracked by the address of row_.id, so that address has to be withdrawn
  // before the member is destroyed.
  if (row_.id == 0 && project_->db) project_->db->forgetKey(&row_.id);
}

// Settles a waiting key first; a row that was never stored still answers 0.
int64_t RowObject::key(const char* source) {
  return ToolCall(lastError_, source, [&] {
    if (row_.id == 0 && project_->db) project_->db->settleKey(&row_.id);
    return row_.id;
  });
}

com::Variant RowObject::dateOf(int field) const {
  double day = 0;
  std::string t = text(field);
  if (t.size() > 10 && t[10] == 'T') t[10] = ' ';
  if (t.empty() || !com::ParseOleDate(t, day)) return com::Variant();
  return com::Variant::Date(day);
}

void RowObject::setDate(int field, const com::Variant& value) {
  if (value.IsEmpty() || value.IsNull()) {
    row_.setNull(field);
    return;
  }
  double day = 0;
  if (value.IsString()) {
    std::string t = value.ToString();
    if (t.size() > 10 && t[10] == 'T') t[10] = ' ';
    if (t.empty()) {
      row_.setNull(field);
      return;
    }
    if (!com::ParseOleDate(t, day))
      throw com::Error(kToolError, "\"" + value.ToString() + "\" is not a date.");
  } else {
    day = value.ToDate();
  }
  // Day 0 is 1899-12-30 00:00 and counts as no date, while 0.5 is kept as 1899-12-30 12:00:00.
  if (day == 0) {
    row_.setNull(field);
    return;
  }
  com::DateParts p = com::OleDateToParts(day);
  char buf[40];
  // For example, 45000.5 becomes 2023-03-15 12:00:00.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  setText(field, buf);
}

void RowObject::refuseDuplicate(storage::Database& db, std::initializer_list<int> fields,
                                const std::string& what) const {
  const storage::TableDef& def = row_.def();
  // The row's own key is ?1, so an update does not collide with itself. A text field followed by
  // an empty integer field adds a comparison with ?2 and then "is null", which takes no number.
  std::string sql = std::string("select 1 from ") + def.table() + " where \"" + def.idColumn() + "\" <> ?1";
  // An empty number matches only an empty one; texts match with NULL taken as "".
  auto emptyNumber = [&](int f) { return def.fields()[f].kind == storage::FieldKind::Integer && row_.isNull(f); };
  int n = 1;
  for (int f : fields) {
    const std::string column = std::string("\"") + def.fields()[f].column + "\"";
    if (emptyNumber(f))
      sql += " and " + column + " is null";
    else if (def.fields()[f].kind == storage::FieldKind::Integer)
      sql += " and " + column + " = ?" + std::to_string(++n);
    else
      sql += " and coalesce(" + column + ", '') = ?" + std::to_string(++n);
  }
  auto st = db.prepare(sql + " limit 1");
  st.bind(1, row_.id);
  // This pass must skip the same fields in the same order as the one above, or values land on the
  // wrong parameters.
  n = 1;
  for (int f : fields) {
    if (emptyNumber(f)) continue;
    if (def.fields()[f].kind == storage::FieldKind::Integer)
      st.bind(++n, row_.integer(f));
    else
      st.bind(++n, row_.text(f));
  }
  if (st.step()) throw com::Error(kDuplicateEntry, what + " exists already.");
}

bool RowObject::store(const char* source) {
  // Stored before, its key decides between an insert and an update.
  key(source);
  // A failed transaction leaves the project as it was; the object keeps its unsaved changes.
  storage::Record before = row_;
  try {
    ToolCall(lastError_, source, [&] {
      WriteRepeatably(
          project_->database(),
          [&](storage::Database& db) {
            // Decided anew on each run: the reset below restores the id, so a repeated insert is
            // an insert again.
            bool inserted = row_.id == 0;
            GuardWriteOf(*project_, db, [&] { return guardGuids(db, inserted); });
            if (inserted) {
              insertRow(db);
            } else {
              row_.update(db, "The object no longer exists in the project.");
            }
            afterStore(db, inserted);
          },
          [&] { row_ = before; });
    });
  } catch (...) {
    // A key of this store that still waits goes with the failed write.
    if (project_->db) project_->db->forgetKey(&row_.id);
    row_ = std::move(before);
    throw;
  }
  // Inside a group the writes wait for its commit: a group run again stores the object again.
  project_->database().keepForRepeat([this, before = std::move(before)] { row_ = before; });
  return true;
}

void RowObject::insertRow(storage::Database& db) {
  onInsert(db);
  if (storeReadsNewKey())
    row_.insert(db);
  else
    row_.insertKeyedLater(db);
}

void RowObject::reload(const char* source) {
  // A row without a key has nothing to read back, so its unsaved values stay.
  if (key(source) == 0) return;
  ToolCall(lastError_, source, [&] {
    if (!row_.load(project_->database(), row_.id))
      throw com::Error(kToolError, "The object no longer exists in the project.", source);
  });
}

}  // namespace valdo::modeltool
