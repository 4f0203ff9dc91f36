// Rows of the project tables as plain values: the shape the automation objects keep.
//
// A TableDef names a table, its key column and the columns an object reads and writes; the
// SQL for loading and inserting one row is built once from it. A Record holds one row's values
// (NULL kept apart from the empty text) and which of them were changed: an update writes only
// those, so a column that somebody else changed meanwhile (raw SQL) keeps that change.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdo::modeltool::storage {

class Database;
class Statement;

enum class FieldKind : uint8_t { Text, Integer };

struct FieldDef {
  const char* column;
  FieldKind kind;
};

class TableDef {
 public:
  TableDef(const char* table, const char* idColumn, std::initializer_list<FieldDef> fields);
  const char* table() const { return table_; }
  const char* idColumn() const { return idColumn_; }
  const std::vector<FieldDef>& fields() const { return fields_; }
  int fieldIndex(std::string_view column) const;  // -1 when absent

  const std::string& selectSql() const { return select_; }
  const std::string& deleteSql() const { return delete_; }

 private:
  const char* table_;
  const char* idColumn_;
  std::vector<FieldDef> fields_;
  std::string select_, delete_;
};

class Record {
 public:
  explicit Record(const TableDef& def);
  const TableDef& def() const { return *def_; }

  int64_t id = 0;

  const std::string& text(int field) const;  // "" for NULL
  int64_t integer(int field) const;          // 0 for NULL or non-numeric text
  bool isNull(int field) const { return !values_[field].has_value(); }
  void setText(int field, std::string value) {
    values_[field] = std::move(value);
    dirty_[field] = true;
  }
  void setInteger(int field, int64_t value) { setText(field, std::to_string(value)); }
  void setNull(int field) {
    values_[field].reset();
    dirty_[field] = true;
  }
  bool changed() const;

  // Load by key (false when no such row), by the first row of a one-parameter condition,
  // write the changed fields back (false when the row is gone), insert a new row (sets id).
  bool load(Database& db, int64_t key);
  bool loadWhere(Database& db, const std::string& whereSql, std::string_view param);
  // The row of lowest key among those of the condition on an owner (?1) and a text (?2), in one
  // query: a lookup by name is one round trip on a server.
  bool loadFirst(Database& db, const std::string& whereSql, int64_t owner, std::string_view text);
  // Every row of a one-parameter condition in one query, in key order.
  static std::vector<Record> loadAll(Database& db, const TableDef& def, const std::string& whereSql,
                                     int64_t param);
  // The statements of load and loadAll, bound, and the rows they read once run: for reads sent
  // together (Database::readAll).
  static Statement loadStatement(Database& db, const TableDef& def, int64_t key);
  bool takeLoaded(Statement& st);
  static Statement loadAllStatement(Database& db, const TableDef& def, const std::string& whereSql, int64_t param);
  static std::vector<Record> takeAll(const TableDef& def, Statement& st);
  bool update(Database& db);
  // update() of a row that must exist: throws StorageError(0, whenGone) when it does not, on a
  // server with the writes that go with the next exchange.
  void update(Database& db, const std::string& whenGone);
  void insert(Database& db);
  // insert() for a record that outlives its transaction and whose key nothing reads before the
  // commit: inside a write transaction on a server the insert goes with the next exchange (the
  // commit at the latest), like any write, and id is set when its answer comes back (0 until).
  void insertKeyedLater(Database& db);

 private:
  Statement boundInsert(Database& db) const;
  Statement boundUpdate(Database& db) const;
  void take(Statement& st);

  const TableDef* def_;
  std::vector<std::optional<std::string>> values_;
  std::vector<bool> dirty_;
};

}  // namespace valdo::modeltool::storage
