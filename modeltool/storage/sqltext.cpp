/*
 * Supports code that builds SQL for both project files and servers. It quotes identifiers, orders
 * names without regard to case, and reads a table's column names in the schema's spelling where
 * one is known.
 */
#include "modeltool/storage/sqltext.h"

#include <strings.h>

#include "modeltool/storage/database.h"
#include "modeltool/storage/server_sql.h"

namespace valdo::modeltool::storage {

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // An embedded quote is doubled, so a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

ColumnSet TableColumns(Database& db, std::string_view table) {
  ColumnSet columns;
  auto st = db.prepare(db.onServer() ? "select column_name from information_schema.columns where "
                                       "table_schema = current_schema() and table_name = lower(?)"
                                     : "select name from pragma_table_info(?)");
  st.bind(1, table);
  while (st.step()) {
    if (!db.onServer()) {
      columns.insert(st.text(0));
      continue;
    }
    const std::string& spelled = SchemaSpelling(st.text(0));
    // An empty spelling means the schema has none for this name, so the catalog's own form is
    // kept.
    columns.insert(spelled.empty() ? st.text(0) : spelled);
  }
  return columns;
}

}  // namespace valdo::modeltool::storage
