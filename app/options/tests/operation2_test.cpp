// The "General Features 2" page in the project sheet offscreen: the trigger bits as stored
// texts, a formula that does not parse refusing the apply with nothing written, and the
// priority formula and the command texts stored with their hint.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "options/commandhookrules.h"
#include "options/optionoperation2.h"
#include "sheetharness.h"

namespace dorvane {
namespace {

TEST(CommandHookRules, TriggerBitsAndFormulas) {
  EXPECT_EQ(CommandHookRules::TriggerText(true, false, true), "5");
  EXPECT_EQ(CommandHookRules::TriggerText(false, false, false), "0");
  const struct {
    const char* text;
    bool add, update, remove;
  } rows[] = {{"6", false, true, true}, {"1", true, false, false}, {"7", true, true, true}, {"", false, false, false},
              {"x", false, false, false}};
  for (const auto& r : rows) {
    auto t = CommandHookRules::TriggersOf(r.text);
    EXPECT_EQ(t.add, r.add) << r.text;
    EXPECT_EQ(t.update, r.update) << r.text;
    EXPECT_EQ(t.remove, r.remove) << r.text;
  }
  EXPECT_TRUE(CommandHookRules::FormulaParses("($Priority$ + 1) * 2"));
  EXPECT_FALSE(CommandHookRules::FormulaParses("($Priority$ + 1"));
}

class Operation2Page : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("operation2");
    Open(path_);
    SeedStatusOptions();
  }
};

TEST_F(Operation2Page, AFormulaThatDoesNotParseWritesNothingAndAGoodOneIsStoredWithItsHint) {
  auto& map = h_->session.OptionMap;
  map["ExecuteCommandFlag"] = "6";
  map["ExecuteCommand"] = "/usr/bin/true";
  COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
  sheet.show();
  auto* page = testing::PageOf<COptionOperation2>(sheet);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->AddBox()->isChecked());
  EXPECT_TRUE(page->UpdateBox()->isChecked());
  EXPECT_TRUE(page->DeleteBox()->isChecked());

  page->UpdateBox()->click();
  page->AddBox()->click();
  page->CommandEdit()->selectAll();
  QTest::keyClicks(page->CommandEdit(), "/usr/bin/env");
  QTest::keyClicks(page->FormulaEdit(), "(1 + 2");
  EXPECT_FALSE(sheet.Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "Failed to parse of the expression.");
  EXPECT_EQ(map["ExecuteCommand"], "/usr/bin/true") << "no command text written";
  EXPECT_EQ(map["ExecuteCommandFlag"], "6");

  QTest::keyClicks(page->FormulaEdit(), ")");
  QTest::keyClicks(page->TemplateEdit(), "$ID$");
  ASSERT_TRUE(sheet.Apply());
  EXPECT_EQ(map["PriorityValueCalcExpr"], "(1 + 2)");
  EXPECT_EQ(map["ExecuteCommand"], "/usr/bin/env");
  EXPECT_EQ(map["ExecuteCommandFlag"], "5") << "Add and Delete";
  EXPECT_EQ(map["DataFileTemplate"], "$ID$");
  EXPECT_EQ(OptionHints(), std::vector<int>{9});
  sheet.done(QDialog::Accepted);
}

TEST_F(Operation2Page, ReadOnlyWithoutAProject) {
  OptionContext context = Context();
  context.projectOpen = false;
  COptionDialog sheet(context, COptionDialog::kProjectOptions);
  sheet.show();
  auto* page = testing::PageOf<COptionOperation2>(sheet);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->FormulaEdit()->isReadOnly());
  EXPECT_TRUE(page->TemplateEdit()->isReadOnly());
  EXPECT_FALSE(page->AddBox()->isEnabled());
  sheet.done(QDialog::Rejected);
}

}  // namespace
}  // namespace dorvane
