/*
 * Turns column names, dates and texts into pieces of SQL that suit the open project's database.
 * SetDBTypeByRepositoryType maps the repository's type text to a code through DatabaseTypeOf and
 * stores it in Globals(). QuoteColumnName, FormatDateForSQL and GetLikeWildcard read that code at
 * each call, so it has to be set before they are used. EscapeSQLString does not depend on it.
 */
#include "manager/sqldialect.h"

#include <cstdio>

#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "platform/com/variant.h"
#include "platform/text/utf.h"

namespace tessaly::GlobalFunctions {

namespace {

struct TypeText {
  const char* text;
  int16_t code;
};

// In the order the texts are compared.
constexpr TypeText kTypeTexts[] = {
    {"ACCESS2007", DbAccess2007}, {"ASA", DbAsa},           {"SQLSVR", DbSqlServer},
    {"MYSQL", DbMySql},           {"ORACLE", DbOracle},     {"POSTGRES", DbPostgres},
    {"OPENEDGE", DbOpenEdge},     {"FIREBIRD", DbFirebird}, {"SL3", DbSqlite},
};

std::string Quoted(char open, std::string_view name, char close) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back(open);
  out.append(name);
  out.push_back(close);
  return out;
}

}  // namespace

// Case counts: "SL3" gives 11, but "sl3" matches no entry and gives 2.
int16_t DatabaseTypeOf(std::string_view repositoryType) {
  for (const TypeText& t : kTypeTexts)
    if (repositoryType == t.text) return t.code;
  return DbJet;
}

void SetDBTypeByRepositoryType() {
  Globals().DatabaseType = DbJet;
  std::string type = Repository().get_RepositoryType();
  Globals().DatabaseType = DatabaseTypeOf(type);
  TraceLog("SetDBTypeByRepositoryType [" + type + "][" + std::to_string(Globals().DatabaseType) + "]");
}

std::string QuoteColumnName(std::string_view name) {
  switch (Globals().DatabaseType) {
    case DbMySql:
    case DbSqlite:
      return Quoted('`', name, '`');
    case DbSqlServer:
    case DbJet:
    case DbAccess2007:
      return Quoted('[', name, ']');
    case DbOracle: {
      // Oracle matches a quoted identifier case by case, so Name must go out as "NAME". A column
      // called option, in whatever case it is passed, is the exception and is written "Option".
      std::string upper = valdo::text::ToUpperAscii(name);
      return Quoted('"', upper == "OPTION" ? "Option" : upper, '"');
    }
    case DbPostgres:
      // Only these exact spellings are quoted: User becomes "User", while user goes out bare.
      // Postgres folds an unquoted name to lower case.
      if (name == "Constraint" || name == "Default" || name == "User") return Quoted('"', name, '"');
      return std::string(name);
    case DbFirebird:
      return Quoted('"', name, '"');
    default:
      return std::string(name);
  }
}

std::string FormatDateForSQL(double oleDate) {
  valdo::com::DateParts d = valdo::com::OleDateToParts(oleDate);
  char buf[96];
  switch (Globals().DatabaseType) {
    // The date 1.5 is noon on 1899-12-31 and gives #12/31/1899 12:00:00#, month first.
    case DbJet:
    case DbAccess2007:
      std::snprintf(buf, sizeof buf, "#%02d/%02d/%04d %02d:%02d:%02d#", d.month, d.day, d.year, d.hour, d.minute,
                    d.second);
      break;
    case DbOracle:
      std::snprintf(buf, sizeof buf, "TO_DATE('%04d-%02d-%02d %02d:%02d:%02d','YYYY-MM-DD HH24:MI:SS')", d.year,
                    d.month, d.day, d.hour, d.minute, d.second);
      break;
    case DbFirebird:
      std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d'", d.year, d.month, d.day, d.hour, d.minute,
                    d.second);
      break;
    case DbSqlite:
      std::snprintf(buf, sizeof buf, "'%04d/%02d/%02d %02d:%02d:%02d'", d.year, d.month, d.day, d.hour, d.minute,
                    d.second);
      break;
    // Covers MySQL, SQL Server, Postgres, ASA and OpenEdge: 1.5 gives '1899-12-31T12:00:00'.
    default:
      std::snprintf(buf, sizeof buf, "'%04d-%02d-%02dT%02d:%02d:%02d'", d.year, d.month, d.day, d.hour, d.minute,
                    d.second);
      break;
  }
  return buf;
}

// Access 2007 takes "%", although it shares Jet's date and bracket forms.
std::string GetLikeWildcard() { return Globals().DatabaseType == DbJet ? "*" : "%"; }

std::string EscapeSQLString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    out.push_back(c);
    // O'Brien becomes O''Brien; the surrounding quotes are left to the caller.
    if (c == '\'') out.push_back('\'');
  }
  return out;
}

}  // namespace tessaly::GlobalFunctions
