/*
 * Checks that only the word "true", in any letter case, parses as set, with no trimming or prefix
 * match, and that ToString replaces whatever the string held with a lower-case word.
 */
#include "options/optionboolstr.h"

#include <gtest/gtest.h>

using dorvane::COptionBoolStr;

TEST(COptionBoolStr, OnlyTrueInAnyCaseIsSet) {
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"TRUE", true}, {"True", true},  {"false", false},
                                                {"", false},    {"1", false},   {"yes", false},  {"true ", false},
                                                {"tru", false}, {"truex", false}};
  for (const auto& [text, set] : cases) EXPECT_EQ(COptionBoolStr::IsTrue(text), set) << '"' << text << '"';
  std::string text;
  COptionBoolStr::ToString(true, text);
  EXPECT_EQ(text, "true");
  COptionBoolStr::ToString(false, text);
  EXPECT_EQ(text, "false");
}
