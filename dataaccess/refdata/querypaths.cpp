/*
 * Runs a statement on one of two paths and brings both answers into the same shape, rows of
 * optional texts, so that the readers can go on by position whichever path was taken. The rest
 * prepares texts for SQL: quoted literals for spliced statements, bound values for direct ones,
 * and the check of a ready-made literal list.
 */
#include "refdata/querypaths.h"

#include <pugixml.hpp>

#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "platform/com/variant.h"

namespace tessaly {

ResultRows DirectRows(DbConnection& connection, std::string_view sql, const SqlParams& params) {
  ResultRows result;
  DbConnection::Recordset records = connection.Open(sql, params);
  while (records.Next()) {
    FieldRow row;
    for (int i = 0; i < records.FieldCount(); ++i)
      row.push_back(records.IsNull(i) ? Field() : Field(records.Text(i)));
    result.rows.push_back(std::move(row));
  }
  return result;
}

ResultRows ToolRows(const std::string& sql, std::initializer_list<std::string_view> columns, LastError& last) {
  ResultRows result;
  result.fromTool = true;
  std::string xml = Repository().SQLQuery(sql);
  GlobalFunctions::QueryResult doc;
  try {
    doc = GlobalFunctions::LoadQueryResult(xml, sql);
  } catch (const valdo::com::Error&) {
    TraceLog("RefInfo::GetSQLResultNodeList [" + sql + "] XML parse Error");
    last.Set("XML parse Error");
    // Raised on purpose after the log entry: returning empty rows here would look like a query
    // that found nothing.
    Raise(kErrObjectNotSet);
  }
  for (pugi::xpath_node found : doc.Document().select_nodes("//Row")) {
    pugi::xml_node row = found.node();
    FieldRow fields;
    for (std::string_view column : columns) {
      // Asking for an element node keeps the first-child lookup from taking a text node.
      pugi::xml_node cell = column.empty() ? row.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })
                                           : GlobalFunctions::FindChildElement(row, column);
      fields.push_back(cell ? Field(cell.text().get()) : Field());
    }
    result.rows.push_back(std::move(fields));
  }
  return result;
}

std::string SqlLiteral(std::string_view text) { return "'" + GlobalFunctions::EscapeSQLString(text) + "'"; }

std::string SqlLiteralOrNull(std::string_view text) { return text.empty() ? std::string("NULL") : SqlLiteral(text); }

SqlValue TextOrNull(const std::string& text) { return text.empty() ? SqlValue() : SqlValue(text); }

int32_t ToLong(std::string_view text) { return valdo::com::Variant(text).ToInt32(); }

// Each literal is decoded to its plain value and then encoded again: 'a' , 'it''s' is read as a
// and it's, and comes out as 'a','it''s'. An empty list raises, and so does a trailing comma,
// since an opening apostrophe must follow.
std::string CheckedLiteralList(std::string_view list) {
  std::string out;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < list.size() && list[i] == ' ') ++i;
  };
  for (;;) {
    skipBlanks();
    if (i >= list.size() || list[i] != '\'') Raise(kErrInvalidArgument, "Not a list of SQL texts: " + std::string(list));
    std::string value;
    for (++i;; ++i) {
      if (i >= list.size()) Raise(kErrInvalidArgument, "Not a list of SQL texts: " + std::string(list));
      if (list[i] == '\'') {
        // Two apostrophes together are one character of the value; a single one closes the
        // literal.
        if (i + 1 < list.size() && list[i + 1] == '\'') {
          value.push_back('\'');
          ++i;
          continue;
        }
        ++i;
        break;
      }
      value.push_back(list[i]);
    }
    if (!out.empty()) out.push_back(',');
    out.append("'").append(GlobalFunctions::EscapeSQLString(value)).append("'");
    skipBlanks();
    // The only way out without raising, reached after a closed literal with nothing but blanks
    // behind it.
    if (i == list.size()) return out;
    if (list[i] != ',') Raise(kErrInvalidArgument, "Not a list of SQL texts: " + std::string(list));
    ++i;
  }
}

}  // namespace tessaly
