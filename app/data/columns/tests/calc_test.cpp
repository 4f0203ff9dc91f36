// The formula evaluator: results, precedence, syntax errors and the nesting limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/columns/attributeitem.h"
#include "data/columns/calc.h"

using namespace dorvane;

namespace {

// With these values the first table row gives (3*5+2*5)*4 = 100. "Nobody" is left out on purpose,
// for the missing variable row.
const CalcValues kValues{{"Priority", 3}, {"Risk", 2}, {"Effort", 4}};

// The name becomes part of the test name, so it must be unique and free of blanks and punctuation.
// Rows that do not parse expect 0, the value computed without a formula.
struct FormulaCase {
  const char* name;
  const char* formula;
  bool parses;
  double result;
};

// The table's tests run under "Table/Formula"; the plain tests below form a suite of their own
// called "Formula" and do not use this fixture.
class Formula : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(Formula, ParsesAndComputes) {
  const FormulaCase& c = GetParam();
  CCalc calc;
  EXPECT_EQ(calc.SetExpression(c.formula), c.parses ? 1 : 0);
  if (!c.parses) {
    EXPECT_TRUE(calc.Postfix().empty());
  }
  EXPECT_DOUBLE_EQ(calc.Calculate(kValues), c.result);
}

// Several rows fix the grouping by their result: "-$Risk*2" is (-2)*2, "8-2-1" would be 7 if
// grouped from the right, and "8/2/2" would be 8. The failing rows cover both stages: "1.5", "2*x"
// and the tab stop in the tokenizer, the others in the parser.
INSTANTIATE_TEST_SUITE_P(
    Table, Formula,
    ::testing::Values(FormulaCase{"PriorityValue", "($Priority*5+$Risk*5)*$Effort", true, 100},
                      FormulaCase{"UnaryMinusBindsFirst", "-$Risk*2", true, -4},
                      FormulaCase{"MinusMinus", "2--3", true, 5}, FormulaCase{"SubtractLeftToRight", "8-2-1", true, 5},
                      FormulaCase{"DivideLeftToRight", "8/2/2", true, 2},
                      FormulaCase{"MinusEndsVariableName", "$Risk-1", true, 1},
                      FormulaCase{"BlanksBetweenTokens", " 2 * ( 3 + 4 ) ", true, 14},
                      FormulaCase{"MissingVariableIsZero", "$Nobody+1", true, 1},
                      FormulaCase{"TrailingOperator", "1+", false, 0}, FormulaCase{"OpenParenthesis", "(1+2", false, 0},
                      FormulaCase{"Empty", "", false, 0}, FormulaCase{"TwoNumbersInARow", "1 2", false, 0},
                      FormulaCase{"NumberThenClose", "1)", false, 0}, FormulaCase{"DecimalPoint", "1.5", false, 0},
                      FormulaCase{"LetterOutsideVariable", "2*x", false, 0},
                      FormulaCase{"TabIsRejected", "1\t+2", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Formula, ASecondFormulaReplacesTheFirst) {
  CCalc calc;
  ASSERT_EQ(calc.SetExpression("$A+1"), 1);
  EXPECT_TRUE(calc.UsesVariable("A"));
  ASSERT_EQ(calc.SetExpression("$B*2"), 1);
  EXPECT_FALSE(calc.UsesVariable("A"));
  EXPECT_TRUE(calc.UsesVariable("B"));
  EXPECT_FALSE(calc.UsesVariable("b")) << "names compare with case";
  EXPECT_DOUBLE_EQ(calc.Calculate({{"A", 10}, {"B", 3}}), 6);
}

// "$A" is already emitted when the missing operand is noticed, so this checks that the partial
// result is cleared along with the earlier formula.
TEST(Formula, ASyntaxErrorDropsTheEarlierFormula) {
  CCalc calc;
  ASSERT_EQ(calc.SetExpression("$A+1"), 1);
  EXPECT_EQ(calc.SetExpression("$A+"), 0);
  EXPECT_FALSE(calc.UsesVariable("A"));
  EXPECT_DOUBLE_EQ(calc.Calculate({{"A", 10}}), 0.0);
}

// The evaluator itself lets infinity and NaN through; turning them into "ERROR" is left to the
// item's text.
TEST(Formula, DivisionByZeroIsInfiniteAndShownAsError) {
  CCalc calc;
  ASSERT_EQ(calc.SetExpression("1/0"), 1);
  EXPECT_TRUE(std::isinf(calc.Calculate({})));
  CAttributeItem item(60001, 512, "", "Ratio", {}, "1/0", 0);
  EXPECT_EQ(item.GetCalculatedText({}), "ERROR");
  CAttributeItem nan(60002, 512, "", "Nan", {}, "0/0", 0);
  EXPECT_EQ(nan.GetCalculatedText({}), "ERROR");
  CAttributeItem big(60003, 512, "", "Big", {}, "$X*2", 0);
  // Twice 2147483647 does not fit a 32-bit integer. The next line doubles -1073741824 to exactly
  // the smallest one, which must still be shown.
  EXPECT_EQ(big.GetCalculatedText({{"X", 2147483647.0}}), "ERROR");
  EXPECT_EQ(big.GetCalculatedText({{"X", -1073741824.0}}), "-2147483648");
}

// Both forms of nesting count against kMaxNesting (256): 300 parentheses and 100,000 minus signs
// are refused, while 200 parentheses pass. Without the limit each minus sign would add another
// recursive call and could exhaust the call stack.
TEST(Formula, DeepNestingIsASyntaxErrorNotACrash) {
  std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  CCalc calc;
  EXPECT_EQ(calc.SetExpression(deep), 0);
  std::string minus(100000, '-');
  EXPECT_EQ(calc.SetExpression(minus + "1"), 0);
  std::string fine = std::string(200, '(') + "7" + std::string(200, ')');
  ASSERT_EQ(calc.SetExpression(fine), 1);
  EXPECT_DOUBLE_EQ(calc.Calculate({}), 7);
}

}  // namespace
