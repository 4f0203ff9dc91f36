// Password fields found, masked and quoted in connection strings and project strings.
#include <gtest/gtest.h>

#include "platform/text/connectionstring.h"

namespace valdo::text {
namespace {

// One row of the masking table; name is only printed on failure, to tell which row went wrong.
struct MaskCase {
  const char* name;
  const char* in;
  const char* out;
};

TEST(MaskPassword, EveryPasswordValueBecomesTheMaskWhereverItStands) {
  // The rows pin the edges of the rule. An empty password is masked too, so the output does not
  // tell it from a set one. The mask takes the place of a quoted value together with its quotes,
  // while blanks around the key stay as written. A "Password=x" in front of " --- " belongs to the
  // display name and is left alone, and "MyPassword" or "OldPwd" does not count as a password key.
  const MaskCase cases[] = {
      {"middle", "Repo --- DBType=1;Connect=Provider=X;Password=s3;Data Source=db",
       "Repo --- DBType=1;Connect=Provider=X;Password=xxx;Data Source=db"},
      {"last", "Repo --- DBType=1;Password=s3", "Repo --- DBType=1;Password=xxx"},
      {"first_behind_name", "Repo --- Password=s3;User ID=me", "Repo --- Password=xxx;User ID=me"},
      {"first_of_text", "Password=s3;User ID=me", "Password=xxx;User ID=me"},
      {"lower_case", "Repo --- user=me;password=s3;x=1", "Repo --- user=me;password=xxx;x=1"},
      {"pwd", "Repo --- UID=me;PWD=s3;x=1", "Repo --- UID=me;PWD=xxx;x=1"},
      {"blank_around_key", "Repo --- a=1; Pwd =s3", "Repo --- a=1; Pwd =xxx"},
      {"inside_connect", "Repo --- DBType=4;Connect=Password=s3;Server=h", "Repo --- DBType=4;Connect=Password=xxx;Server=h"},
      {"two_fields", "a=1;Password=one;pwd=two", "a=1;Password=xxx;pwd=xxx"},
      {"quoted_with_semicolon", "a=1;Password=\"s;x=\"\"y\";b=2", "a=1;Password=xxx;b=2"},
      {"empty_value", "a=1;Password=;b=2", "a=1;Password=xxx;b=2"},
      {"file_path_items", "/p/x.qtl;User=alice;Password=a-pass", "/p/x.qtl;User=alice;Password=xxx"},
      {"absent", "Repo --- DBType=1;Connect=Provider=X;Data Source=db", "Repo --- DBType=1;Connect=Provider=X;Data Source=db"},
      {"key_only_suffix", "a=1;MyPassword=s3;OldPwd=t", "a=1;MyPassword=s3;OldPwd=t"},
      {"name_holds_key", "Password=x --- a=1", "Password=x --- a=1"},
      {"plain_path", "C:\\Projects\\Main.qtlx", "C:\\Projects\\Main.qtlx"},
      {"empty", "", ""},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
  for (const MaskCase& c : cases) EXPECT_EQ(MaskPassword(c.in), c.out) << c.name;
}

TEST(MaskPassword, AnotherMaskCanBeGiven) {
  EXPECT_EQ(MaskPassword("a=1;pwd=s3", "****"), "a=1;pwd=****");
}

TEST(FindPasswordValue, SpansTheValueOnlyAndGoesOnFromALaterField) {
  std::string_view text = "a=1;Password=one;b=2;PWD=two";
  auto first = FindPasswordValue(text);
  ASSERT_TRUE(first);
  EXPECT_EQ(text.substr(first->begin, first->end - first->begin), "one");
  // The end of the first value is the ";" at 16, so the next field begins one further on, at 17.
  // The search then passes "b=2" and finds "two" at 25 to 28.
  auto second = FindPasswordValue(text, first->end + 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(text.substr(second->begin, second->end - second->begin), "two");
  // The second value ends at 28, the size of the text; a search begun there must answer none
  // instead of failing.
  EXPECT_FALSE(FindPasswordValue(text, second->end));
  EXPECT_FALSE(FindPasswordValue("a=1;b=2"));
}

TEST(ReadFieldValue, AQuotedValueRunsToItsClosingQuoteAnyOtherToTheNextSemicolon) {
  // Each row checks three results at once: the decoded value, where the field ends, and whether it
  // was quoted. In the last row the value stops at the closing quote, yet the field still runs on
  // over "z" to the ";".
  const struct {
    const char* name;
    const char* text;  // the value begins after the first "="
    const char* value;
    const char* rest;  // the text from the field's end on
    bool quoted;
  } cases[] = {
      {"plain", "Password=s3;b=2", "s3", ";b=2", false},
      {"plain_last", "Password=s3", "s3", "", false},
      {"empty", "Password=;b=2", "", ";b=2", false},
      {"quote_inside_plain", "Password=a\"b;b=2", "a\"b", ";b=2", false},
      {"blanks_kept_in_plain", "Password= s3 ;b=2", " s3 ", ";b=2", false},
      {"quoted_semicolon", "Password=\"x;y\";b=2", "x;y", ";b=2", true},
      {"doubled_quote", "Password=\"a\"\"b\";b=2", "a\"b", ";b=2", true},
      {"only_a_quote", "Password=\"\"\"\"", "\"", "", true},
      {"blank_before_quote", "Password= \"x;y\"", "x;y", "", true},
      {"unclosed_quote", "Password=\"x;y", "x;y", "", true},
      {"text_after_closing_quote", "Password=\"x\"z;b=2", "x", ";b=2", true},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    // Every row starts with "Password=", so reading begins at offset 9, just behind the "=".
    FieldText field = ReadFieldValue(text, text.find('=') + 1);
    EXPECT_EQ(field.value, c.value) << c.name;
    // substr accepts an offset equal to the size and gives "", which is what the rows for a last
    // field expect; an end beyond the text would throw.
    EXPECT_EQ(text.substr(field.end), c.rest) << c.name;
    EXPECT_EQ(field.quoted, c.quoted) << c.name;
  }
}

TEST(QuoteFieldValue, QuotesOnlyWhatWouldBreakTheField) {
  EXPECT_EQ(QuoteFieldValue("plain pw"), "plain pw");
  EXPECT_EQ(QuoteFieldValue(""), "");
  // Without the quotes the part behind ";" would be read as a Server field of its own.
  EXPECT_EQ(QuoteFieldValue("a;Server=evil"), "\"a;Server=evil\"");
  EXPECT_EQ(QuoteFieldValue("say \"hi\""), "\"say \"\"hi\"\"\"");
  // A quoted value is read back as one field.
  std::string s = "a=1;Password=" + QuoteFieldValue("x;\"y") + ";b=2";
  // The value is written as "x;""y" with its outer quotes, so masking has to pass both the ";" and
  // the doubled quote before it finds the field's end.
  EXPECT_EQ(MaskPassword(s), "a=1;Password=xxx;b=2");
  for (const char* password : {"a\"b", "x;y", "\"q\";r", "plain"}) {
    std::string field = "Password=" + QuoteFieldValue(password);
    // The 9 is the length of "Password=". Quoting and then reading must give back the same
    // password, whether or not it needed quotes.
    EXPECT_EQ(ReadFieldValue(field, 9).value, password);
  }
}

}  // namespace
}  // namespace valdo::text
