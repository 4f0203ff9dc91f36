/*
 * Feeds literal XML to LoadQueryResult and reads the rows back, so no repository or database is
 * needed. The second argument is the statement, which the tests expect to see only in the text of
 * a parse error; elsewhere "q" fills its place.
 */
#include "manager/queryxml.h"

#include <gtest/gtest.h>

#include "manager/errorhandler.h"
#include "platform/com/error.h"

using namespace tessaly::GlobalFunctions;

TEST(LoadQueryResult, AnAnswerThatDoesNotParseRaisesErrorOneWithTheStatement) {
  try {
    // The elements are left unclosed, which makes the text malformed.
    LoadQueryResult("<Result><Data><Row>", "select name from t_object");
    FAIL() << "no error";
  } catch (const valdo::com::Error& e) {
    EXPECT_EQ(tessaly::ErrorNumber(e.Code()), 1);
    EXPECT_EQ(e.Description(), "XML parse Error (select name from t_object)");
  }
}

TEST(LoadQueryResult, DataAndRowsAsTheToolWritesThem) {
  QueryResult none = LoadQueryResult("<?xml version=\"1.0\"?><Result/>", "q");
  EXPECT_FALSE(none);
  // The column with two spaces checks that text made only of whitespace survives, which pugixml
  // drops by default. The carriage return is written as a character reference because a literal
  // one before a line feed would be normalised away by the parser.
  QueryResult rows = LoadQueryResult(
      "<Result><Data><Row><A>1</A><b/><C>  "
      "</C></Row><Row><A>x&#13;\ny</A><b>&lt;&amp;&gt;</b><C/></Row></Data></Result>",
      "q");
  ASSERT_TRUE(rows);
  pugi::xml_node first = rows.Data().first_child();
  EXPECT_STREQ(first.child("A").text().get(), "1");
  EXPECT_STREQ(first.child("b").text().get(), "");
  EXPECT_STREQ(first.child("C").text().get(), "  ");
  pugi::xml_node second = first.next_sibling();
  EXPECT_STREQ(second.child("A").text().get(), "x\r\ny");
  EXPECT_STREQ(second.child("b").text().get(), "<&>");
  EXPECT_FALSE(second.next_sibling());
}

TEST(FindChildElement, MatchesNamesIgnoringCase) {
  QueryResult r =
      LoadQueryResult("<Result><Data><Row><OBJECT_ID>7</OBJECT_ID><name>n</name></Row></Data></Result>", "q");
  pugi::xml_node row = r.Data().first_child();
  EXPECT_STREQ(FindChildElement(row, "Object_ID").text().get(), "7");
  EXPECT_STREQ(FindChildElement(row, "NAME").text().get(), "n");
  EXPECT_FALSE(FindChildElement(row, "missing"));
}
