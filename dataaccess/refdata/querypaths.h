// The two data paths of the reference-data readers: the direct connection (a recordset, the
// columns by position) or the modelling tool's SQL query call (Row elements, the columns by
// name ignoring case). Either gives rows of fields; a field is none for NULL on the direct
// path and for a missing element on the tool's (the tool writes NULL as an empty element).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/dbconnection.h"
#include "manager/errorhandler.h"

namespace tessaly {

using Field = std::optional<std::string>;
using FieldRow = std::vector<Field>;

struct ResultRows {
  bool fromTool = false;
  std::vector<FieldRow> rows;
};

// The rows of a statement over the connection, every field of each.
ResultRows DirectRows(DbConnection& connection, std::string_view sql, const SqlParams& params = {});

// The Row elements anywhere in the tool's answer to sql (RefInfo::GetSQLResultNodeList), with
// the named columns of each ("" takes the row's first child element). An answer that does not
// parse logs "RefInfo::GetSQLResultNodeList [<sql>] XML parse Error", sets last to
// "XML parse Error" and leaves no rows to read: the caller then fails with error 91, as on a
// list that is not there. A failure of the query call itself reaches the caller.
ResultRows ToolRows(const std::string& sql, std::initializer_list<std::string_view> columns, LastError& last);

// The text of a field, "" for none.
inline std::string TextOf(const Field& field) { return field.value_or(std::string()); }

// The text as an SQL string literal with every apostrophe doubled; "NULL" for the empty text
// where the column keeps empty as NULL.
std::string SqlLiteral(std::string_view text);
std::string SqlLiteralOrNull(std::string_view text);
// The text as a bound value, NULL for the empty text.
SqlValue TextOrNull(const std::string& text);

// The text as a 32-bit integer by the platform's conversion rules; raises when it is none.
int32_t ToLong(std::string_view text);

// A list of SQL string literals ("'a','b'") checked and written again with every apostrophe
// doubled, so that no text can leave its literal; raises 5 for a text that is not such a list.
std::string CheckedLiteralList(std::string_view list);

}  // namespace tessaly
