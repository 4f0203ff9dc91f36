// The Export Document rules without a window.
#include <gtest/gtest.h>

#include "docoutput/outdocumentrules.h"
#include "platform/win/registry.h"
#include "resources/stringtable.h"

namespace dorvane {
namespace {

namespace reg = valdo::win::registry;
using valdo::win::Hive;

TEST(OutDocumentRules, OptionBitsAreSixteenThirtyTwoAndSixtyFour) {
  // The three options are separate bits, so all of them together give 16 + 32 + 64 = 112. The
  // single cases below tie each field to its own bit, since two swapped fields would still add up
  // to 112 here.
  EXPECT_EQ(DocumentOptionBits({true, true, true}), 112);
  EXPECT_EQ(DocumentOptionBits({}), 0);
  EXPECT_EQ(DocumentOptionBits({.addNumber = true}), 16);
  EXPECT_EQ(DocumentOptionBits({.enableHtmlTag = true}), 32);
  EXPECT_EQ(DocumentOptionBits({.addPackageId = true}), 64);
}

TEST(OutDocumentRules, ControlsAndRunFollowTheType) {
  // For RTF the second argument reaches only the first state, which follows it from true to false.
  // For HTML that first state is off even with true passed, and the two middle ones come on
  // instead.
  EXPECT_EQ(ControlStatesForType(kDocumentTypeRtf, true), (OutDocumentControlStates{true, false, false, true}));
  EXPECT_EQ(ControlStatesForType(kDocumentTypeRtf, false), (OutDocumentControlStates{false, false, false, true}));
  EXPECT_EQ(ControlStatesForType(kDocumentTypeHtml, true), (OutDocumentControlStates{false, true, true, true}));
  // Each row takes away one condition from an export that could run: a file name and a package are
  // needed for both types, a template for RTF alone.
  struct Case {
    const char* name;
    std::string file;
    bool package;
    int type;
    std::string templ;
    bool run;
  } cases[] = {
      {"rtf_ready", "a.rtf", true, kDocumentTypeRtf, "Standard", true},
      {"rtf_without_template", "a.rtf", true, kDocumentTypeRtf, "", false},
      {"html_without_template", "a.htm", true, kDocumentTypeHtml, "", true},
      {"no_file", "", true, kDocumentTypeHtml, "", false},
      {"no_package", "a.htm", false, kDocumentTypeHtml, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanRunExport(c.file, c.package, c.type, c.templ), c.run) << c.name;
}

TEST(OutDocumentRules, ProposedFileNames) {
  // The template name goes into parentheses only for RTF and only when there is one, so an empty
  // name leaves no "()" behind. HTML ignores the template.
  EXPECT_EQ(ProposedDocumentFileName("Spec", kDocumentTypeRtf, "Standard"), "Spec(Standard).rtf");
  EXPECT_EQ(ProposedDocumentFileName("Spec", kDocumentTypeRtf, ""), "Spec.rtf");
  EXPECT_EQ(ProposedDocumentFileName("Spec", kDocumentTypeHtml, "Standard"), "Spec.htm");
}

TEST(OutDocumentRules, FailuresBecomeLinesInParentheses) {
  // "MSG:" and a number stands for a string table entry and is replaced by its text. Other text is
  // split at line breaks with each line wrapped by itself, and an empty message still gives one
  // line, "()".
  EXPECT_EQ(GenerationErrorLines("MSG:479"), std::vector<std::string>{"(" + ResourceString(479) + ")"});
  EXPECT_EQ(GenerationErrorLines("first\nsecond"), (std::vector<std::string>{"(first)", "(second)"}));
  EXPECT_EQ(GenerationErrorLines(""), std::vector<std::string>{"()"});
}

TEST(OutDocumentRules, TheTemplateIsRememberedOnlyWhenNoneIs) {
  const std::string key = "Software\\Valdo Systems\\TL400\\TL\\OPTIONS";
  reg::DeleteTree(Hive::CurrentUser, key);  // the tool's registration may have made it
  EXPECT_FALSE(RememberDocumentTemplate(key, 1500, "Standard")) << "a key that does not exist is skipped";
  EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, key));
  reg::CreateKey(Hive::CurrentUser, key);
  // 1499 and 1500 are tried on the same empty key, so only the number can decide between them. The
  // refused call has to come first, because the accepted one leaves a value that would block later
  // calls anyway.
  EXPECT_FALSE(RememberDocumentTemplate(key, 1499, "Standard")) << "the tool does not read it";
  EXPECT_FALSE(reg::GetValue(Hive::CurrentUser, key, kLastDocTemplateValue));
  EXPECT_TRUE(RememberDocumentTemplate(key, 1500, "Standard")) << "missing";
  EXPECT_EQ(reg::GetString(Hive::CurrentUser, key, kLastDocTemplateValue), "Standard");
  EXPECT_FALSE(RememberDocumentTemplate(key, 1600, "Other"));
  EXPECT_EQ(reg::GetString(Hive::CurrentUser, key, kLastDocTemplateValue), "Standard") << "a name is kept";
  // An empty value counts as no template, just like a missing one, so the next call may write
  // again and returns true.
  reg::SetString(Hive::CurrentUser, key, kLastDocTemplateValue, "");
  EXPECT_TRUE(RememberDocumentTemplate(key, 1600, "Other")) << "empty";
  EXPECT_EQ(reg::GetString(Hive::CurrentUser, key, kLastDocTemplateValue), "Other");
}

}  // namespace
}  // namespace dorvane
