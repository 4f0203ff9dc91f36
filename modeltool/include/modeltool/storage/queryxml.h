// The query-result document: the rows of one SELECT as compact XML text.
//
// Shape (the contract the data-access library reads):
//   <?xml version="1.0" encoding="UTF-8"?><Result><Data><Row><A>1</A><B/></Row>...</Data></Result>
//  - no whitespace nodes anywhere; no attributes;
//  - one Row per result row, one child per column in SELECT order, named as SQLite reports the
//    column or its alias; a name that is not a valid XML name (an expression such as
//    "count(x)") has each offending character replaced by "_" (and "_" put before a leading
//    digit, "-" or "."); a valid name is kept as it is;
//  - NULL is an empty element; integers are decimal; text is escaped (&amp; &lt; &gt;), a
//    carriage return is written as "&#13;" so that parsers keep it, control characters XML
//    cannot carry are written with the reversible escape of platform/text/controlescape.h
//    (readers decode it) and ill-formed UTF-8 becomes U+FFFD;
//  - no Data element at all when no row comes back: the document is "<Result/>".
// The same rows always give the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace valdo::modeltool::storage {

class Database;

// Runs one read-only statement (SELECT, WITH or VALUES) and answers the document.
// Throws StorageError with SQLite's message on a syntax error, and a clear text for a
// statement that is not a query or for more than one statement.
std::string QueryToXml(Database& db, std::string_view sql);

// The element name used for a column name.
std::string XmlElementName(std::string_view columnName);

// Appends text escaped for element content, as described above.
void AppendXmlText(std::string& out, std::string_view text);

}  // namespace valdo::modeltool::storage
