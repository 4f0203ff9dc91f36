// The SQL of a project on a PostgreSQL server: the one place where the stand-in's SQL (and the
// SQL callers send through it) differs between a project file and a server.
//
// Statements are written once, in the form SQLite reads; ServerStatementText rewrites them for
// the server, token by token, outside string literals:
//  - "?" parameters become $1, $2, ...;
//  - a quoted name ("Name", [Name], `Name`) that is a plain word becomes unquoted, so it folds to
//    lower case like every other name on the server; "Constraint", "Default" and "User" stay
//    quoted, as the server's schema spells them (they are reserved words there);
//  - "like" ignores letter case and has no escape character, as in SQLite ("ilike ... escape ''");
//  - instr(a, b) and ifnull(a, b) become strpos(a, b) and coalesce(a, b);
//  - an insert into a table with a numbered key answers the new key ("returning ..."), which
//    stands for SQLite's last insert row id.
// The schema is SQLite's, with the server's types: bigint for integer, timestamp(0) for the
// dates the library compares as dates, bytea for blobs, and a trigger per numbered key that
// numbers as SQLite's autoincrement does (the next number above every number used so far).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace valdo::modeltool::storage {

struct ServerStatementText {
  std::string text;
  int parameters = 0;
  // Per parameter: 0 when the statement uses it, the type text when it does not (the server
  // cannot type a parameter it never sees).
  std::vector<unsigned> unused;
  // The numbered key an insert answers; empty for every other statement.
  std::string returnedKey;
  // Whether the statement reads only (select, with, values, explain).
  bool readOnly = false;
  // Lower-case name -> the spelling the statement uses, for the names of its result columns.
  std::unordered_map<std::string, std::string> spellings;
  // The same for the names after "as".
  std::unordered_map<std::string, std::string> aliases;
  // Per result column of a query: the text of an expression without a name, else empty.
  std::vector<std::string> unnamedExpressions;
};

ServerStatementText TranslateForServer(std::string_view sql);

// A script of several statements (no parameters, no returned keys).
std::string TranslateScriptForServer(std::string_view sql);

// The statements that create the schema of an empty project on the server.
const std::string& ServerSchemaSql();

// Counts the tables named by the one parameter that the user may see in the current schema: what
// information_schema.tables lists, read from the catalogue itself (the view costs milliseconds a
// call, and every open asks for five tables).
extern const char* const kServerTableCountSql;

// The schema's spelling of a column or table name given in lower case; empty when unknown.
const std::string& SchemaSpelling(const std::string& lowerName);

// The name of a result column as the statement or the schema spells it.
std::string SpelledColumnName(const ServerStatementText& statement, int column, const char* serverName);

}  // namespace valdo::modeltool::storage
