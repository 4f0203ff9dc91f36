// The "General Features 2" page in the project sheet offscreen: the trigger bits as stored
// texts, a formula that does not parse refusing the apply with nothing written, and the
// priority formula and the command texts stored with their hint.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "options/commandhookrules.h"
#include "options/optionoperation2.h"
#include "sheetharness.h"
#include "shell/executecommand.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

// Covers the rules behind the page without a sheet: the trigger text is a sum of bits, 1 for add,
// 2 for update and 4 for delete, so add with delete is "5" and "6" reads as update with delete.
// Empty or non-numeric text sets no trigger. The page tests below use the same sums, first through
// the check boxes and then by running a command under an add trigger.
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
  // The closing bracket is missing, the same mistake the page test types in.
  EXPECT_FALSE(CommandHookRules::FormulaParses("($Priority$ + 1"));
}

// Each test opens its own copy of the fixture project and builds its sheets itself, since one of
// them needs several in turn and another needs a changed context.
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
  // 6 is 2 + 4, so Add starts unchecked while Update and Delete start checked.
  map["ExecuteCommandFlag"] = "6";
  map["ExecuteCommand"] = "/usr/bin/true";
  COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
  sheet.show();
  auto* page = testing::PageOf<COptionOperation2>(sheet);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->AddBox()->isChecked());
  EXPECT_TRUE(page->UpdateBox()->isChecked());
  EXPECT_TRUE(page->DeleteBox()->isChecked());
  // The trigger columns of comments, files and members: nine boxes in the group of the
  // requirement's, shown, disabled, unchecked.
  std::vector<std::string> unbound;
  for (QCheckBox* b : page->UnboundTriggerBoxes()) {
    unbound.push_back(b->objectName().toStdString());
    EXPECT_EQ(b->parentWidget(), page->AddBox()->parentWidget()) << unbound.back() << " beside the requirement's";
    // isHidden tells whether the box itself was hidden, so the check does not depend on this page
    // being the active tab.
    EXPECT_FALSE(b->isHidden()) << unbound.back();
    EXPECT_FALSE(b->isEnabled()) << unbound.back();
    EXPECT_FALSE(b->isChecked()) << unbound.back();
  }
  EXPECT_EQ(unbound.size(), 9u);
  // Sorted so that the comparison does not depend on the order in which the page hands out its
  // boxes.
  std::sort(unbound.begin(), unbound.end());
  EXPECT_EQ(unbound, (std::vector<std::string>{"1102", "1104", "1108", "1111", "1114", "1116", "1118", "1120", "1121"}));

  page->UpdateBox()->click();
  page->AddBox()->click();
  page->CommandEdit()->selectAll();
  QTest::keyClicks(page->CommandEdit(), "/usr/bin/env");
  QTest::keyClicks(page->FormulaEdit(), "(1 + 2");
  // The command and the triggers were changed as well, and the checks below find their old texts.
  // The formula must therefore be parsed before the first setting is written.
  EXPECT_FALSE(sheet.Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "Failed to parse of the expression.");
  EXPECT_EQ(map["ExecuteCommand"], "/usr/bin/true") << "no command text written";
  EXPECT_EQ(map["ExecuteCommandFlag"], "6");

  // Only the missing bracket is typed: the refused Apply left the page's fields as they were, so
  // the formula becomes "(1 + 2)".
  QTest::keyClicks(page->FormulaEdit(), ")");
  QTest::keyClicks(page->TemplateEdit(), "$ID$");
  ASSERT_TRUE(sheet.Apply());
  EXPECT_EQ(map["PriorityValueCalcExpr"], "(1 + 2)");
  EXPECT_EQ(map["ExecuteCommand"], "/usr/bin/env");
  // Update was switched off and Add on, which gives 1 + 4.
  EXPECT_EQ(map["ExecuteCommandFlag"], "5") << "Add and Delete";
  EXPECT_EQ(map["DataFileTemplate"], "$ID$");
  // One hint for two Apply calls: the refused one sent nothing.
  EXPECT_EQ(OptionHints(), std::vector<int>{9});
  sheet.done(QDialog::Accepted);
}

// The command hook runs a command only with the user's approval for it: a command path changed
// on this page is asked for again, then runs.
TEST_F(Operation2Page, ACommandPathChangedHereIsAskedForAgainBeforeItRuns) {
  const fs::path folder = valdo::testsupport::NewFolder("hooks");
  // Writes a small shell script that adds a line "ran" to its own .ran file, so that file counts
  // the runs. The stream is a temporary and closes at the end of its statement, so the script is
  // complete before it is made executable.
  auto script = [&](const char* name) {
    const fs::path path = folder / name;
    std::ofstream(path) << "#!/bin/sh\necho ran >> \"" << (folder / (std::string(name) + ".ran")).string() << "\"\n";
    ::chmod(path.c_str(), 0755);
    return path;
  };
  const fs::path first = script("first.sh"), second = script("second.sh");
  auto& map = h_->session.OptionMap;
  // 1 is the add bit alone, matching the kAdd event that run() raises below.
  map["ExecuteCommandFlag"] = "1";
  map["ExecuteCommandParameter"] = "$ID$";
  // Changes the command through the page, as a user would, instead of writing the map. The asserts
  // inside leave only this lambda, not the test.
  auto setCommand = [&](const fs::path& command) {
    COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
    sheet.show();
    auto* page = testing::PageOf<COptionOperation2>(sheet);
    ASSERT_TRUE(page);
    page->CommandEdit()->selectAll();
    QTest::keyClicks(page->CommandEdit(), QString::fromStdString(command.string()));
    ASSERT_TRUE(sheet.Apply());
    sheet.done(QDialog::Accepted);
    ASSERT_EQ(map["ExecuteCommand"], command.string());
  };
  int32_t requirement = 0;
  auto children = h_->data->m_pRootPackage->GetChildList();
  // Takes the first requirement lying directly in a package under the root; deeper ones are not
  // searched. A nonzero id ends both loops, and 0 afterwards means none was found.
  for (int32_t i = 0; i < children->Count() && !requirement; ++i)
    if (auto package = children->GetAt(i).As<tessaly::_Package>())
      for (int32_t j = 0; j < package->GetChildList()->Count() && !requirement; ++j)
        if (auto r = package->GetChildList()->GetAt(j).As<tessaly::_Requirement>()) requirement = r->get_TLAID();
  ASSERT_NE(requirement, 0);
  // Each call uses a new command object, so an approval that lasts from one run to the next cannot
  // be held in that object. Waiting for the end matters because the .ran files are read
  // afterwards.
  auto run = [&] {
    CExecuteCommand command(*h_->data, h_->session);
    ASSERT_TRUE(command.Make(requirement, CExecuteCommand::kAdd, CExecuteCommand::kRequirement));
    ASSERT_TRUE(command.Execute());
    ASSERT_TRUE(command.WaitForCompletion(std::chrono::seconds(20)));
  };
  // The box count starts from zero here, so the totals of 1 and 2 below cover the approval
  // questions alone.
  boxes_.Clear();
  boxes_.Answer("This project runs a command", valdo::win::IDYES);
  setCommand(first);
  run();
  run();
  ASSERT_EQ(boxes_.Texts().size(), 1u) << "asked once for the first command";
  EXPECT_NE(boxes_.Texts()[0].find(first.string()), std::string::npos);
  setCommand(second);
  boxes_.Answer("This project runs a command", valdo::win::IDYES);
  run();
  ASSERT_EQ(boxes_.Texts().size(), 2u) << "a changed path is asked for again";
  EXPECT_NE(boxes_.Texts()[1].find(second.string()), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "second.sh.ran"));
  // Two lines, one for each run before the change; a third would mean the old command still ran
  // after the path was replaced.
  EXPECT_EQ(valdo::testsupport::ReadFile(folder / "first.sh.ran"), "ran\nran\n");
}

TEST_F(Operation2Page, ReadOnlyWithoutAProject) {
  OptionContext context = Context();
  // The fixture project is still open; the flag in the context is what makes the page read-only.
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
