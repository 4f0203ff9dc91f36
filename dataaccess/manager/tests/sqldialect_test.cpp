/*
 * Pins down the SQL text produced for each database code: quoted column names, date literals and
 * the LIKE wildcard, plus the mapping of repository type texts to codes and the doubling of
 * apostrophes. A table holds one row of expected texts per code from 0 to 11, and a parameterised
 * fixture runs the same checks on each row. The dialect functions take no database argument but go
 * by Globals().DatabaseType, so a test sets that field before it calls them.
 */
#include "manager/sqldialect.h"

#include <gtest/gtest.h>

#include "manager/globalvariables.h"
#include "platform/com/variant.h"

using namespace tessaly;
using namespace tessaly::GlobalFunctions;

namespace {

struct Dialect {
  const char* name;
  int16_t code;
  const char* value;      // QuoteColumnName("Value")
  const char* option;     // QuoteColumnName("option")
  const char* user;       // QuoteColumnName("User")
  const char* userLower;  // QuoteColumnName("user")
  const char* date;       // FormatDateForSQL(2024-03-15 14:05:09)
  const char* wildcard;
};

// The "User" and "user" columns show how case counts: Oracle folds both to "USER", while Postgres
// quotes "User" and leaves "user" bare. Jet and Access2007 agree on brackets and # dates but
// differ in the wildcard, * against %.
const Dialect kDialects[] = {
    {"MySql", 0, "`Value`", "`option`", "`User`", "`user`", "'2024-03-15T14:05:09'", "%"},
    {"SqlServer", 1, "[Value]", "[option]", "[User]", "[user]", "'2024-03-15T14:05:09'", "%"},
    {"Jet", 2, "[Value]", "[option]", "[User]", "[user]", "#03/15/2024 14:05:09#", "*"},
    {"Oracle", 3, "\"VALUE\"", "\"Option\"", "\"USER\"", "\"USER\"",
     "TO_DATE('2024-03-15 14:05:09','YYYY-MM-DD HH24:MI:SS')", "%"},
    {"Postgres", 4, "Value", "option", "\"User\"", "user", "'2024-03-15T14:05:09'", "%"},
    {"Asa", 5, "Value", "option", "User", "user", "'2024-03-15T14:05:09'", "%"},
    {"Unused6", 6, "Value", "option", "User", "user", "'2024-03-15T14:05:09'", "%"},
    {"OpenEdge", 7, "Value", "option", "User", "user", "'2024-03-15T14:05:09'", "%"},
    {"Access2007", 8, "[Value]", "[option]", "[User]", "[user]", "#03/15/2024 14:05:09#", "%"},
    {"Firebird", 9, "\"Value\"", "\"option\"", "\"User\"", "\"user\"", "'2024-03-15 14:05:09'", "%"},
    {"Unused10", 10, "Value", "option", "User", "user", "'2024-03-15T14:05:09'", "%"},
    {"Sqlite", 11, "`Value`", "`option`", "`User`", "`user`", "'2024/03/15 14:05:09'", "%"},
};

void PrintTo(const Dialect& c, std::ostream* os) { *os << c.name; }

class DialectTest : public ::testing::TestWithParam<Dialect> {
 protected:
  // The code stays set in the process-wide globals after the test, so a test outside this fixture
  // cannot count on a default.
  void SetUp() override { Globals().DatabaseType = GetParam().code; }
};

}  // namespace

TEST_P(DialectTest, QuotesDatesAndWildcard) {
  const Dialect& d = GetParam();
  EXPECT_EQ(QuoteColumnName("Value"), d.value);
  EXPECT_EQ(QuoteColumnName("option"), d.option);
  EXPECT_EQ(QuoteColumnName("User"), d.user);
  EXPECT_EQ(QuoteColumnName("user"), d.userLower);
  EXPECT_EQ(FormatDateForSQL(valdo::com::OleDateFromParts(2024, 3, 15, 14, 5, 9)), d.date);
  EXPECT_EQ(GetLikeWildcard(), d.wildcard);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryDatabaseCode, DialectTest, ::testing::ValuesIn(kDialects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dialect, OracleQuotesOptionInAnyCaseAsMixedCase) {
  Globals().DatabaseType = DbOracle;
  for (const char* name : {"Option", "OPTION", "oPtIoN"}) EXPECT_EQ(QuoteColumnName(name), "\"Option\"");
  // Postgres matches these words by exact case: "Default" is quoted, "default" is not.
  Globals().DatabaseType = DbPostgres;
  EXPECT_EQ(QuoteColumnName("Constraint"), "\"Constraint\"");
  EXPECT_EQ(QuoteColumnName("Default"), "\"Default\"");
  EXPECT_EQ(QuoteColumnName("default"), "default");
}

TEST(Dialect, DatesKeepLeadingZerosAndMidnight) {
  Globals().DatabaseType = DbSqlite;
  // Year 987 must be padded to four digits, and midnight must still print its time. The date also
  // lies before the OLE day zero of 1899, so its serial number is negative.
  EXPECT_EQ(FormatDateForSQL(valdo::com::OleDateFromParts(987, 1, 2, 0, 0, 0)), "'0987/01/02 00:00:00'");
  Globals().DatabaseType = DbJet;
  EXPECT_EQ(FormatDateForSQL(valdo::com::OleDateFromParts(2001, 12, 31, 23, 59, 59)), "#12/31/2001 23:59:59#");
}

// Matching is by exact text, and whatever is not listed falls to code 2: "SL3" gives 11, but
// "Sl3", "SL3 " with a blank, the empty text and "DB2" give 2.
TEST(Dialect, RepositoryTypeTextsCompareExactly) {
  struct Case {
    const char* text;
    int16_t code;
  } cases[] = {{"ACCESS2007", 8}, {"ASA", 5},      {"SQLSVR", 1},   {"MYSQL", 0}, {"ORACLE", 3},
               {"POSTGRES", 4},   {"OPENEDGE", 7}, {"FIREBIRD", 9}, {"SL3", 11},  {"JET", 2},
               {"Sl3", 2},        {"sl3", 2},      {"", 2},         {"SL3 ", 2},  {"DB2", 2}};
  for (const Case& c : cases) EXPECT_EQ(DatabaseTypeOf(c.text), c.code) << c.text;
}

// The first text holds six apostrophes and comes back with twelve. Pairs that are already doubled
// are doubled again, so a text must be escaped once only.
TEST(Dialect, EscapeDoublesEveryApostrophe) {
  EXPECT_EQ(EscapeSQLString("O'Neil's ''x''"), "O''Neil''s ''''x''''");
  EXPECT_EQ(EscapeSQLString(""), "");
  EXPECT_EQ(EscapeSQLString("plain"), "plain");
}
