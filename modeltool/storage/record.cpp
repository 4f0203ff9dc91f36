/*
 * Maps one table row to a record of optional text values, with a changed flag for each field, and
 * builds the SQL from the table's definition. Loading runs the definition's select and fills the
 * record by column position, which clears the flags. An update writes only flagged fields, while
 * an insert writes each field that is not NULL. Several operations are split into a part that
 * prepares and binds a statement and a part that reads its rows, so the two can run at different
 * times.
 */
#include "record.h"

#include <cstdlib>

#include "modeltool/storage/database.h"

namespace valdo::modeltool::storage {
namespace {

std::string Quoted(const char* column) { return std::string("\"") + column + "\""; }

}  // namespace

// Puts the ID first and the fields after it in definition order. Record::take reads by position
// and depends on this: field 0 is column 1. At least one field is needed, or the select would end
// its column list with a comma.
TableDef::TableDef(const char* table, const char* idColumn, std::initializer_list<FieldDef> fields)
    : table_(table), idColumn_(idColumn), fields_(fields) {
  std::string cols;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i) cols += ", ";
    cols += Quoted(fields_[i].column);
  }
  std::string id = Quoted(idColumn_);
  select_ = "select " + id + ", " + cols + " from " + table_;
  delete_ = "delete from " + std::string(table_) + " where " + id + " = ?";
}

// Matches the exact spelling, including case, and gives -1 for an unknown column, which must not
// be used as an index.
int TableDef::fieldIndex(std::string_view column) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (column == fields_[i].column) return static_cast<int>(i);
  return -1;
}

// Keeps a pointer to the definition, so the definition must outlive the record. Fields start as
// NULL and unchanged.
Record::Record(const TableDef& def)
    : def_(&def), values_(def.fields().size()), dirty_(def.fields().size(), false) {}

bool Record::changed() const {
  for (bool d : dirty_)
    if (d) return true;
  return false;
}

// NULL reads as "", so use isNull where the difference matters. The reference points into the
// record and should not be kept across a change to the field.
const std::string& Record::text(int field) const {
  static const std::string empty;
  const auto& v = values_[field];
  return v ? *v : empty;
}

// Values are held as text and parsed on each call. NULL, "" and text without leading digits give
// 0, "12ab" gives 12, and numbers out of range stop at the int64_t limits.
int64_t Record::integer(int field) const {
  const auto& v = values_[field];
  if (!v || v->empty()) return 0;
  return std::strtoll(v->c_str(), nullptr, 10);
}

bool Record::load(Database& db, int64_t key) {
  auto st = loadStatement(db, *def_, key);
  return takeLoaded(st);
}

Statement Record::loadStatement(Database& db, const TableDef& def, int64_t key) {
  auto st = db.prepare(def.selectSql() + " where \"" + def.idColumn() + "\" = ?");
  st.bind(1, key);
  return st;
}

// Without a row the record keeps its old values, ID and flags.
bool Record::takeLoaded(Statement& st) {
  if (!st.step()) return false;
  take(st);
  return true;
}

// Expects the column order of selectSql(). NULL is kept apart from empty text, so a later insert
// or update can write it back as NULL.
void Record::take(Statement& st) {
  id = st.int64(0);
  for (size_t i = 0; i < values_.size(); ++i) {
    int c = static_cast<int>(i) + 1;
    if (st.isNull(c))
      values_[i].reset();
    else
      values_[i] = st.text(c);
    dirty_[i] = false;
  }
}

std::vector<Record> Record::loadAll(Database& db, const TableDef& def, const std::string& whereSql,
                                    int64_t param) {
  auto st = loadAllStatement(db, def, whereSql, param);
  return takeAll(def, st);
}

// whereSql goes into the statement as it stands and must use param as its only parameter. Ordering
// by ID gives the rows a fixed order.
Statement Record::loadAllStatement(Database& db, const TableDef& def, const std::string& whereSql, int64_t param) {
  auto st = db.prepare(def.selectSql() + " where " + whereSql + " order by \"" + def.idColumn() + "\"");
  st.bind(1, param);
  return st;
}

std::vector<Record> Record::takeAll(const TableDef& def, Statement& st) {
  std::vector<Record> rows;
  while (st.step()) {
    rows.emplace_back(def);
    rows.back().take(st);
  }
  return rows;
}

// Looks up the ID first, then loads the whole row by it. The inner block ends the first statement
// before the second is prepared. If several rows match, which one is taken is not fixed.
bool Record::loadWhere(Database& db, const std::string& whereSql, std::string_view param) {
  int64_t key = 0;
  {
    auto st = db.prepare("select \"" + std::string(def_->idColumn()) + "\" from " + def_->table() +
                         " where " + whereSql);
    st.bind(1, param);
    if (!st.step()) return false;
    key = st.int64(0);
  }
  return load(db, key);
}

// whereSql takes owner as its first parameter and text as its second. Of several matches, the
// lowest ID wins.
bool Record::loadFirst(Database& db, const std::string& whereSql, int64_t owner, std::string_view text) {
  auto st = db.prepare(def_->selectSql() + " where " + whereSql + " order by \"" + def_->idColumn() + "\" limit 1");
  st.bind(1, owner).bind(2, text);
  if (!st.step()) return false;
  take(st);
  return true;
}

namespace {
// NULL is tested first, because integer() and text() would turn it into 0 or "".
void BindValue(Statement& st, int parameter, const TableDef& def, const Record& rec, int field) {
  if (rec.isNull(field))
    st.bindNull(parameter);
  else if (def.fields()[field].kind == FieldKind::Integer)
    st.bind(parameter, rec.integer(field));
  else
    st.bind(parameter, rec.text(field));
}
}  // namespace

// Both loops walk the flags in the same order, so marks and values line up. With fields 0 and 3
// changed, they take parameters 1 and 2, and the ID takes 3. At least one field must be changed,
// or the set list is empty; both update overloads check that first.
Statement Record::boundUpdate(Database& db) const {
  std::string sql = "update " + std::string(def_->table()) + " set ";
  bool first = true;
  for (size_t i = 0; i < dirty_.size(); ++i) {
    if (!dirty_[i]) continue;
    if (!first) sql += ", ";
    sql += Quoted(def_->fields()[i].column) + " = ?";
    first = false;
  }
  auto st = db.prepare(sql + " where " + Quoted(def_->idColumn()) + " = ?");
  int p = 1;
  for (size_t i = 0; i < dirty_.size(); ++i)
    if (dirty_[i]) BindValue(st, p++, *def_, *this, static_cast<int>(i));
  st.bind(p, this->id);
  return st;
}

bool Record::update(Database& db) {
  // With nothing to write, the row is still looked up, so the result tells whether it exists in
  // this case too.
  if (!changed()) {
    auto st = db.prepare("select 1 from " + std::string(def_->table()) + " where " + Quoted(def_->idColumn()) + " = ?");
    st.bind(1, this->id);
    return st.step();
  }
  boundUpdate(db).run();
  // No changed row means the ID is gone. The flags stay set, so the record still knows what was
  // not written.
  if (db.changes() == 0) return false;
  dirty_.assign(dirty_.size(), false);
  return true;
}

// The unchanged case uses the other overload's lookup and turns false into an error with the
// caller's message. Flags are cleared only once runChanging has returned.
void Record::update(Database& db, const std::string& whenGone) {
  if (!changed()) {
    if (!update(db)) throw StorageError(0, whenGone);
    return;
  }
  boundUpdate(db).runChanging(whenGone);
  dirty_.assign(dirty_.size(), false);
}

void Record::insert(Database& db) {
  boundInsert(db).run();
  // Read directly after the insert, before another insert on the same connection can replace the
  // value.
  id = db.lastInsertId();
  dirty_.assign(dirty_.size(), false);
}

// Passes id to runInsert instead of reading lastInsertId here.
void Record::insertKeyedLater(Database& db) {
  boundInsert(db).runInsert(id);
  dirty_.assign(dirty_.size(), false);
}

Statement Record::boundInsert(Database& db) const {
  // NULL fields are left out so that the columns' defaults apply.
  std::string cols, marks;
  // Goes by value, not by the changed flags, so a loaded record can be inserted again as a new
  // row. Empty text counts as a value and is written.
  for (size_t i = 0; i < values_.size(); ++i) {
    if (!values_[i]) continue;
    if (!cols.empty()) {
      cols += ", ";
      marks += ", ";
    }
    cols += Quoted(def_->fields()[i].column);
    marks += "?";
  }
  // With no value set there is no column list to write, so "default values" creates the row.
  std::string sql = cols.empty() ? "insert into " + std::string(def_->table()) + " default values"
                                 : "insert into " + std::string(def_->table()) + " (" + cols +
                                       ") values (" + marks + ")";
  auto st = db.prepare(sql);
  int p = 1;
  for (size_t i = 0; i < values_.size(); ++i)
    if (values_[i]) BindValue(st, p++, *def_, *this, static_cast<int>(i));
  return st;
}

}  // namespace valdo::modeltool::storage
