// The SQL dialect of the open project's database (module GlobalFunctions).
//
// Every statement the library builds passes reserved column names through QuoteColumnName,
// dates through FormatDateForSQL and texts inside string literals through EscapeSQLString;
// nobody splices outside or stored text into SQL anywhere else. The dialect follows
// Globals().DatabaseType, which SetDBTypeByRepositoryType sets once per open and which keeps
// its value until the next open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

// DatabaseType codes (6 and 10 are not used).
enum DatabaseKind : int16_t {
  DbMySql = 0,
  DbSqlServer = 1,
  DbJet = 2,
  DbOracle = 3,
  DbPostgres = 4,
  DbAsa = 5,
  DbOpenEdge = 7,
  DbAccess2007 = 8,
  DbFirebird = 9,
  DbSqlite = 11,
};

namespace GlobalFunctions {

// The code of a repository-type text: exact comparison, 2 (Jet) for any text not listed.
int16_t DatabaseTypeOf(std::string_view repositoryType);

// Sets DatabaseType from the open repository's type text and logs
// "SetDBTypeByRepositoryType [<text>][<code>]". DatabaseType is 2 before the repository is
// asked, and stays 2 when asking raises (the error reaches the caller).
void SetDBTypeByRepositoryType();

std::string QuoteColumnName(std::string_view name);
// An OLE date (days since 1899-12-30, time as the fraction) as an SQL date literal.
std::string FormatDateForSQL(double oleDate);
// Every "'" doubled, for use inside an SQL string literal.
std::string EscapeSQLString(std::string_view text);
// "*" for Jet (2), "%" for every other code.
std::string GetLikeWildcard();

}  // namespace GlobalFunctions
}  // namespace tessaly
