/*
 * Checks the XML text that QueryToXml makes of a query's rows, mostly byte for byte, and which
 * statements it refuses. The fixture opens a new base project for each test, on the backend named
 * by a virtual method that the parameterised classes override. Table-driven cases cover the shape
 * of the document; the single tests cover parsing it back, errors and very large answers. Queries
 * that need SQLite's own functions run on a project file only.
 */
#include "modeltool/storage/queryxml.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <pugixml.hpp>

#include "modeltool/storage/database.h"
#include "backends.h"
#include "test_files.h"

namespace valdo::modeltool::storage {
namespace {

// The root element follows directly, with no line break between, so kHead plus a body is the
// complete expected document.
constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

using testing::Backend;

// SetUp asks backend() which kind of project to open. Overriding that method is all a derived
// fixture needs to do, as gtest calls SetUp only once the object is fully built.
class QueryXmlTest : public ::testing::Test {
 protected:
  virtual Backend backend() const { return Backend::File; }
  void SetUp() override {
    db_ = std::make_unique<Database>(testing::NewBaseProjectOn(backend(), "queryxml"), Database::OpenMode::Existing);
  }
  std::unique_ptr<Database> db_;
};

struct ShapeCase {
  const char* name;
  const char* sql;
  const char* body;  // the document after the XML declaration
};

// Column names turn into element names: each character not allowed there becomes an underscore, as
// in count(Package_ID) to count_Package_ID_, and a leading digit gets an underscore in front. Null
// and empty text both give an empty element. Text that looks like an escape has its first
// underscore escaped, so _x0041_ is written as _x005F_x0041_ and can't be taken for the letter A,
// while snake_case stays as it is. Cases that read t_package rely on the base project's single
// row, Model, with ID 1 and parent 0.
const ShapeCase kShapeCases[] = {
    {"no_rows", "select Name from t_package where Package_ID = -1", "<Result/>"},
    {"one_row", "select 12 as Object_ID, 'x' as Name",
     "<Result><Data><Row><Object_ID>12</Object_ID><Name>x</Name></Row></Data></Result>"},
    {"null_is_empty_element", "select null as a, 'b' as b",
     "<Result><Data><Row><a/><b>b</b></Row></Data></Result>"},
    {"empty_text", "select '' as a", "<Result><Data><Row><a/></Row></Data></Result>"},
    {"apostrophe_and_markup", "select 'it''s <&> \"q\"' as t",
     "<Result><Data><Row><t>it's &lt;&amp;&gt; \"q\"</t></Row></Data></Result>"},
    {"expression_column", "select count(Package_ID) from t_package",
     "<Result><Data><Row><count_Package_ID_>1</count_Package_ID_></Row></Data></Result>"},
    {"expression_between_named_columns", "select Name, count(Package_ID), max(Package_ID) as m from t_package group by Name",
     "<Result><Data><Row><Name>Model</Name><count_Package_ID_>1</count_Package_ID_><m>1</m></Row></Data></Result>"},
    {"quoted_columns_keep_their_names", "select [Name], \"Package_ID\", t_package.[Parent_ID] from t_package",
     "<Result><Data><Row><Name>Model</Name><Package_ID>1</Package_ID><Parent_ID>0</Parent_ID></Row></Data></Result>"},
    {"aliases_keep_case", "select count(Package_ID) as c, max(Package_ID) as M from t_package",
     "<Result><Data><Row><c>1</c><M>1</M></Row></Data></Result>"},
    {"leading_digit_and_blank", "select 1 as \"1st\", 2 as \"a b\"",
     "<Result><Data><Row><_1st>1</_1st><a_b>2</a_b></Row></Data></Result>"},
    {"table_qualified_column",
     "select t_package.Package_ID from t_package",
     "<Result><Data><Row><Package_ID>1</Package_ID></Row></Data></Result>"},
    {"integers_and_reals", "select 0 as c, -5 as n, 1.5 as r",
     "<Result><Data><Row><c>0</c><n>-5</n><r>1.5</r></Row></Data></Result>"},
    {"escape_like_text_escaped", "select '_x0041_ snake_case' as t",
     "<Result><Data><Row><t>_x005F_x0041_ snake_case</t></Row></Data></Result>"},
    {"unicode_kept", "select '\xE6\x97\xA5\xE6\x9C\xAC' as t",
     "<Result><Data><Row><t>\xE6\x97\xA5\xE6\x9C\xAC</t></Row></Data></Result>"},
    {"two_rows_in_order", "select 1 as v union all select 2",
     "<Result><Data><Row><v>1</v></Row><Row><v>2</v></Row></Data></Result>"},
    {"with_clause", "with x(v) as (select 7) select v from x",
     "<Result><Data><Row><v>7</v></Row></Data></Result>"},
};

// File-only: their texts are made by SQLite's own functions and blob literals.
const ShapeCase kFileShapeCases[] = {
    {"cr_lf_kept", "select 'a' || char(13, 10) || 'b' as t",
     "<Result><Data><Row><t>a&#13;\nb</t></Row></Data></Result>"},
    {"control_characters_escaped", "select 'a' || char(1) || char(9) || 'b' || char(31) as t",
     "<Result><Data><Row><t>a_x0001_\tb_x001F_</t></Row></Data></Result>"},
    {"bad_utf8_replaced", "select cast(x'41ff42' as text) as t",
     "<Result><Data><Row><t>A\xEF\xBF\xBD" "B</t></Row></Data></Result>"},
};

// Takes the case and the backend as one tuple, so each query can run on each backend it is
// combined with.
class QueryXmlShape : public QueryXmlTest, public ::testing::WithParamInterface<std::tuple<ShapeCase, Backend>> {
 protected:
  Backend backend() const override { return std::get<1>(GetParam()); }
};

TEST_P(QueryXmlShape, ExactText) {
  const ShapeCase& c = std::get<0>(GetParam());
  std::string xml = QueryToXml(*db_, c.sql);
  EXPECT_EQ(xml, std::string(kHead) + c.body);
  // Comparing text alone would also pass if an expected body were malformed, so the document must
  // parse too.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default)) << xml;
  EXPECT_EQ(QueryToXml(*db_, c.sql), xml) << "the same rows give the same bytes";
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryXmlShape,
                         ::testing::Combine(::testing::ValuesIn(kShapeCases), testing::BothBackends()),
                         [](const auto& info) { return testing::CaseBackendName(info); });
// The same fixture and test body, with the backend fixed to a file.
INSTANTIATE_TEST_SUITE_P(FileCases, QueryXmlShape,
                         ::testing::Combine(::testing::ValuesIn(kFileShapeCases), ::testing::Values(Backend::File)),
                         [](const auto& info) { return testing::CaseBackendName(info); });

class QueryXmlOnBackends : public QueryXmlTest, public ::testing::WithParamInterface<Backend> {
 protected:
  Backend backend() const override { return GetParam(); }
};

// The TEST_F cases are file-only: SQLite's functions, blob literals, messages and pragmas.
TEST_F(QueryXmlTest, ParsedValuesRoundTrip) {
  // The carriage return is the delicate part. An XML parser turns a literal CR LF into a single
  // LF, so it has to be written as a character reference to come back as "\r\n".
  std::string xml = QueryToXml(*db_, "select 'a' || char(13, 10) || '<b>&''' as t, null as n");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  pugi::xpath_node data = doc.select_node("//Data");
  ASSERT_TRUE(data);
  pugi::xml_node row = data.node().first_child();
  EXPECT_STREQ(row.name(), "Row");
  EXPECT_EQ(std::string(row.child("t").text().get()), "a\r\n<b>&'");
  // A null still produces its element, so a reader finds the column and gets empty text.
  EXPECT_TRUE(row.child("n"));
  EXPECT_STREQ(row.child("n").text().get(), "");
}

TEST_P(QueryXmlOnBackends, NoRowsHasNoDataElement) {
  // t_object is empty in a new base project. No row means no Data element at all, not an empty
  // one.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(QueryToXml(*db_, "select * from t_object").c_str()));
  EXPECT_FALSE(doc.select_node("//Data"));
  EXPECT_FALSE(doc.select_node("//Row"));
}

TEST_P(QueryXmlOnBackends, SyntaxErrorRaisesTheBackendsMessage) {
  try {
    QueryToXml(*db_, "select * frm t_object");
    FAIL();
  } catch (const StorageError& e) {
    // Only wording that both backends use is compared, not the whole message.
    EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
  }
}

TEST_F(QueryXmlTest, UnknownTableRaisesSqlitesMessage) {
  try {
    QueryToXml(*db_, "select * from t_nothing");
    FAIL();
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("no such table: t_nothing"), std::string::npos);
  }
}

// The exception alone wouldn't show that nothing was written, so the tables are read afterwards:
// the package is still called Model and t_genopt still has no rows.
TEST_F(QueryXmlTest, StatementsThatAreNotQueriesAreRefusedAndNotRun) {
  for (const char* sql : {"delete from t_package", "update t_package set Name = 'x'",
                          "insert into t_genopt(AppliesTo) values('a')", "pragma user_version=9"}) {
    EXPECT_THROW(QueryToXml(*db_, sql), StorageError) << sql;
  }
  EXPECT_EQ(QueryToXml(*db_, "select Name from t_package"),
            std::string(kHead) + "<Result><Data><Row><Name>Model</Name></Row></Data></Result>");
  EXPECT_EQ(QueryToXml(*db_, "select count(*) as n from t_genopt"),
            std::string(kHead) + "<Result><Data><Row><n>0</n></Row></Data></Result>");
}

// An answer of several MiB is written through many growth steps of the document, with cells
// longer than a step and tags longer than the short-piece copy: every byte must arrive in order.
TEST_F(QueryXmlTest, LargeAnswerKeepsEveryByteAcrossGrowth) {
  // Every 7th row fills the column with the long name; the others write it as an empty tag. Every
  // 10000th row, 12 in all, carries a big cell: hex of 35000 zero bytes is 70000 digits, which
  // replace turns into 70000 times x.
  const int rows = 120000;
  const std::string column = "a_column_name_longer_than_thirty_two_characters";
  std::string sql = "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                    std::to_string(rows) + ") select i, 'r' || i || '<&' as t, case when i % 7 = 0 " +
                    "then i end as " + column + ", case when i % 10000 = 0 then " +
                    "replace(hex(zeroblob(35000)), '0', 'x') end as big from n";
  // The expected text is built by the same rules in plain C++, with the markup in the second
  // column already escaped.
  std::string expected = std::string(kHead) + "<Result><Data>";
  for (int i = 1; i <= rows; ++i) {
    std::string n = std::to_string(i);
    expected += "<Row><i>" + n + "</i><t>r" + n + "&lt;&amp;</t>";
    expected += i % 7 == 0 ? "<" + column + ">" + n + "</" + column + ">"
                           : "<" + column + "/>";
    expected += i % 10000 == 0 ? "<big>" + std::string(70000, 'x') + "</big>" : "<big/>";
    expected += "</Row>";
  }
  expected += "</Data></Result>";
  std::string xml = QueryToXml(*db_, sql);
  // This must stop the test on failure: mismatch below is given no end for expected, so it would
  // read past it if xml were longer. Reporting just the first differing position also keeps
  // several MiB out of the test log.
  ASSERT_EQ(xml.size(), expected.size());
  auto differ = std::mismatch(xml.begin(), xml.end(), expected.begin()).first;
  EXPECT_TRUE(differ == xml.end()) << "first difference at byte " << differ - xml.begin();
}

// The first statement is a valid query on its own; what follows the semicolon is enough to refuse
// the whole text.
TEST_P(QueryXmlOnBackends, SecondStatementIsRefused) {
  EXPECT_THROW(QueryToXml(*db_, "select 1; delete from t_package"), StorageError);
}

VALDO_ON_BOTH_BACKENDS(QueryXmlOnBackends);

struct NameCase {
  const char* column;
  const char* element;
};

// Each forbidden character is replaced by one underscore, so the three in "(*)" give three. A
// hyphen is allowed inside a name but not at its start, so "-x" keeps it behind an added
// underscore. An empty name becomes a lone underscore, since an element must have some name. A
// colon is replaced, as it would mark a namespace prefix, and accented letters are kept.
TEST(XmlElementNameTest, ValidNamesStayInvalidOnesAreMended) {
  const NameCase cases[] = {{"Object_ID", "Object_ID"}, {"c", "c"},
                            {"count(*)", "count___"},   {"", "_"},
                            {"-x", "_-x"},              {"a:b", "a_b"},
                            {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}};
  for (const auto& c : cases) EXPECT_EQ(XmlElementName(c.column), c.element) << c.column;
}

}  // namespace
}  // namespace valdo::modeltool::storage
