/*
 * Copies a project file into a newly opened server project. TransferProject checks both ends,
 * creates the schema, then has CopyRows move each table's rows through one prepared read and one
 * prepared insert. All writing to the target happens under one transaction, committed as the last
 * step, so an exception on the way leaves before the commit.
 */
#include <memory>
#include <vector>

#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/schema.h"
#include "modeltool/storage/server.h"
#include "modeltool/storage/values.h"

namespace valdo::modeltool::storage {

namespace {

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::vector<std::string> Tables(Database& file) {
  std::vector<std::string> tables;
  // An underscore is a wildcard in LIKE, so it is escaped: sqlite_sequence is left out, but a
  // table named sqlitex would be kept.
  auto st = file.prepare("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\' "
                         "order by name");
  while (st.step()) tables.push_back(st.text(0));
  return tables;
}

std::vector<std::string> Columns(Database& file, const std::string& table) {
  std::vector<std::string> columns;
  auto st = file.prepare("select name from pragma_table_info(?) order by cid");
  st.bind(1, table);
  while (st.step()) columns.push_back(st.text(0));
  return columns;
}

void CopyRows(Database& file, Database& server, const std::string& table) {
  const std::vector<std::string> columns = Columns(file, table);
  // Without columns the statements below would have empty lists and be invalid SQL.
  if (columns.empty()) return;
  std::string names, marks;
  for (const std::string& c : columns) {
    // Both lists grow together: columns a and b give "a", "b" and ?, ?.
    names += (names.empty() ? "" : ", ") + Quoted(c);
    marks += marks.empty() ? "?" : ", ?";
  }
  auto read = file.prepare("select " + names + " from " + Quoted(table) + " order by rowid");
  auto write = server.prepare("insert into " + table + " (" + names + ") values (" + marks + ")", true);
  while (read.step()) {
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
      // The type is asked for each value, not once per column, since SQLite lets the rows of one
      // column hold different types.
      switch (read.columnType(i)) {
        // Result columns count from 0, parameters from 1.
        case ColumnType::Null: write.bindNull(i + 1); break;
        case ColumnType::Integer: write.bind(i + 1, read.int64(i)); break;
        case ColumnType::Real: write.bind(i + 1, read.real(i)); break;
        case ColumnType::Text: write.bind(i + 1, read.textView(i)); break;
        case ColumnType::Blob: write.bindBlob(i + 1, read.blob(i)); break;
      }
    }
    write.run();
    write.reset();
  }
}

}  // namespace

void TransferProject(const std::string& file, const std::string& serverProject, bool newProjectGuid) {
  // Checked before either database is opened, so a wrong target string has no effect.
  if (!IsServerProjectString(serverProject))
    throw StorageError(0, "\"" + serverProject + "\" is not a server project string.");
  Database source(file, Database::OpenMode::Project);
  if (source.onServer()) throw StorageError(0, "\"" + file + "\" is not a project file.");
  Database target(serverProject, Database::OpenMode::Create);
  Transaction tx(target);
  CreateSchema(target);
  for (const std::string& table : Tables(source)) CopyRows(source, target, table);
  // Follows the copy so that it also reaches a ProjectGUID row brought over from the file. Without
  // the flag the copied value stays.
  if (newProjectGuid)
    target.prepare("update usys_system set \"Value\" = ? where Property = 'ProjectGUID'").bind(1, NewGuidText()).run();
  tx.commit();
}

}  // namespace valdo::modeltool::storage
