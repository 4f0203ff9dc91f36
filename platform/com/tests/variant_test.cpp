#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include "error_code.h"

#include "platform/com/error.h"

using namespace valdo::com;
using valdo::com::testing::CodeOf;


TEST(Variant, BooleansCrossAsMinusOneAndZero) {
  EXPECT_EQ(Variant(true).ToInt32(), -1);
  EXPECT_EQ(Variant(false).ToInt32(), 0);
  EXPECT_EQ(Variant(true).ToVariantBool(), VARIANT_TRUE);
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(true).Type(), VT_BOOL);
}

TEST(Variant, ConvertsTextToOtherTypes) {
  struct Case { const char* text; bool b; int32_t i; };
  const Case cases[] = {{"True", true, -1}, {"false", false, 0}, {" 12 ", true, 12},
                        {"-3", true, -3}, {"0", false, 0}, {"2.5", true, 2}, {"3.5", true, 4}};
  for (const Case& c : cases) {
    if (std::string(c.text) != "True" && std::string(c.text) != "false") {
      EXPECT_EQ(Variant(c.text).ToInt32(), c.i) << c.text;
    }
    EXPECT_EQ(Variant(c.text).ToBool(), c.b) << c.text;
  }
}

TEST(Variant, RejectsWhatCannotConvert) {
  EXPECT_EQ(CodeOf([] { Variant("abc").ToInt32(); }), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(CodeOf([] { Variant("").ToDouble(); }), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(CodeOf([] { Variant::Null().ToString(); }), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(CodeOf([] { Variant(int64_t(1) << 40).ToInt32(); }), DISP_E_OVERFLOW);
  EXPECT_EQ(CodeOf([] { Variant(40000).ToInt16(); }), DISP_E_OVERFLOW);
  EXPECT_EQ(CodeOf([] { Variant(1e300).ToInt64(); }), DISP_E_OVERFLOW);
}

TEST(Variant, EmptyConvertsToNothing) {
  Variant e;
  EXPECT_EQ(e.ToString(), "");
  EXPECT_EQ(e.ToInt32(), 0);
  EXPECT_FALSE(e.ToBool());
  EXPECT_FALSE(e.ToDispatch());
}

TEST(Variant, ArraysCopyDeeply) {
  Variant a(VariantArray{Variant(1), Variant("x")});
  Variant b = a;
  b.Array()[0] = Variant(2);
  EXPECT_EQ(a.Array()[0].ToInt32(), 1);
  EXPECT_EQ(b.Array()[0].ToInt32(), 2);
  EXPECT_EQ(a.Type(), VT_ARRAY | VT_VARIANT);
  EXPECT_FALSE(a == b);
}

TEST(Variant, ReferencesWriteThrough) {
  Variant target(1);
  Variant ref = Variant::Ref(&target);
  EXPECT_EQ(ref.ToInt32(), 1);
  ref.Deref() = Variant("changed");
  EXPECT_EQ(target.ToString(), "changed");
}

TEST(Variant, OleDatesMatchThePlatformDayNumbers) {
  EXPECT_EQ(OleDateFromParts(1899, 12, 30), 0.0);
  EXPECT_EQ(OleDateFromParts(1900, 1, 1), 2.0);
  EXPECT_EQ(OleDateFromParts(2000, 1, 1), 36526.0);
  EXPECT_DOUBLE_EQ(OleDateFromParts(2000, 1, 1, 12, 0, 0), 36526.5);
  EXPECT_EQ(FormatOleDate(36526.5), "2000-01-01 12:00:00");
  EXPECT_EQ(FormatOleDate(36526), "2000-01-01");
  double d = 0;
  ASSERT_TRUE(ParseOleDate("2024/02/29 23:59:59", d));
  DateParts p = OleDateToParts(d);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.second, 59);
  EXPECT_FALSE(ParseOleDate("2023-02-29", d));
  EXPECT_FALSE(ParseOleDate("2023-01-01 25:00", d));
  EXPECT_FALSE(ParseOleDate("2023-01/01", d));
  EXPECT_EQ(Variant::Date(36526).ToString(), "2000-01-01");
  EXPECT_EQ(Variant("2000-01-01").ToDate(), 36526.0);
}
