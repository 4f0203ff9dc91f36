// Reads of queries whose columns are integers (element and connector IDs), for the services
// that read a whole project at once in place of a query per element: straight from the
// database where the project has a direct connection, else from the tool's answer. Used on the
// library's thread only.
#pragma once

#include <pugixml.hpp>

#include <string>

#include "connection/dbconnection.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "modeltool/repository.h"
#include "package/treeaccess.h"

namespace tessaly {

// The tool's answer to a query, parsed where it lies (a whole project's answer can be large):
// the document points into the text, which therefore outlives it.
struct QueryAnswer {
  std::string xml;
  pugi::xml_document doc;
  pugi::xml_node data;  // the rows; an empty node when there are none
};

// False (logged as from where, the reason kept) when the answer does not parse. An answer of
// numbers alone needs no entity or line-end handling: parseOptions can leave them out.
inline bool QueryData(QueryAnswer& answer, const std::string& sql, LastError& last, const char* where,
                      unsigned parseOptions = pugi::parse_default) {
  answer.xml = Repository().SQLQuery(sql);
  if (!answer.doc.load_buffer_inplace(answer.xml.data(), answer.xml.size(), parseOptions, pugi::encoding_utf8)) {
    TraceLog(std::string(where) + " XML parse Error");
    last.Set("XML parse Error");
    return false;
  }
  answer.data = answer.doc.select_node("//Data").node();
  return true;
}

// Calls visit(column) for every row of the query (integers only), column(i) answering the
// row's integer in column i. False (the reason kept in last) when the tool's answer does not
// parse; a failed read of the direct connection raises.
template <class Visit>
bool ForEachIntegerRow(const std::string& sql, LastError& last, const char* where, Visit&& visit) {
  if (DbConnection* direct = Globals().DirectConnection.get()) {
    DbConnection::Recordset rows = direct->Open(sql);
    while (rows.Next()) visit([&](int column) { return ColumnInt(rows.Text(column)); });
    return true;
  }
  QueryAnswer answer;
  if (!QueryData(answer, sql, last, where, pugi::parse_minimal)) return false;
  for (pugi::xml_node row : answer.data.children()) visit([&](int column) { return ColumnInt(row, column); });
  return true;
}

}  // namespace tessaly
