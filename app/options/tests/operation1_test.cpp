// The "General Features 1" page in the project sheet offscreen: the inverted delete switch, the
// enable rules, the SysML switch with its refusals and its question, a SysML project's page,
// translation, and the updates the divisions switch sends.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "data/columns/multilanguagesettings.h"
#include "options/optionoperation1.h"
#include "sheetharness.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using testing::Sqlite;

// Works the numbered check boxes of one page and compares two places after Apply: the session's
// option map and the rows in the project file. Sheet() builds the dialog and stores its page in
// page_, so a test first prepares the map, then calls Sheet(), then clicks. The page belongs to
// the returned sheet, and page_ is good only while that sheet lives.
class Operation1Page : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("operation1");
    Open(path_);
    SeedStatusOptions();
  }
  std::unique_ptr<COptionDialog> Sheet() {
    auto sheet = std::make_unique<COptionDialog>(Context(), COptionDialog::kProjectOptions);
    sheet->show();
    page_ = testing::PageOf<COptionOperation1>(*sheet);
    return sheet;
  }
  // Gives the value with a line end, such as "0\n", or an empty string when there is no row. An
  // empty result therefore means the option was never written to the project file.
  std::string ProjectOption(const char* key) {
    return Sqlite(path_, std::string("select Value from t_objectproperties where Property = '") + key + "'");
  }
  COptionOperation1* page_ = nullptr;
};

TEST_F(Operation1Page, SwitchesAreStoredAndEnableTheirDependants) {
  auto& map = h_->session.OptionMap;
  map["CanDelete"] = "false";
  map["NotDeleteRequirement"] = "false";
  auto sheet = Sheet();
  ASSERT_TRUE(page_);
  EXPECT_FALSE(page_->Box(1180)->isEnabled()) << "Show Trash without Enable to delete items";
  EXPECT_TRUE(page_->Box(1192)->isChecked()) << "NotDeleteRequirement false: deleting enabled";
  page_->Box(1127)->click();
  page_->Box(1181)->click();
  EXPECT_TRUE(page_->Box(1180)->isEnabled());
  // The box is the opposite of the stored text: it starts checked for "false", and unchecking it
  // must store "true".
  page_->Box(1192)->click();
  page_->Box(1190)->click();
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(map["NotDeleteRequirement"], "true");
  EXPECT_EQ(map["CanDelete"], "true");
  EXPECT_EQ(OptionHints(), std::vector<int>{12});
  int members = 0;
  // Counts both kinds of member hint together, adding one for each match; OptionHints() above
  // compares the option hints alone.
  for (const auto& [kind, value] : hints_) members += kind == hint::kMemberSettingsChanged || kind == hint::kMembersChanged;
  EXPECT_EQ(members, 2) << "the divisions switch updates the member views twice";
  EXPECT_EQ(ProjectOption("AutoAddRelType"), "0\n");
  sheet->done(QDialog::Accepted);
}

TEST_F(Operation1Page, TheSysMLSwitchIsRefusedWithExtendedFormatAndAskedBeforeItRuns) {
  h_->session.OptionMap["UseExFormat"] = "true";
  auto sheet = Sheet();
  page_->Box(1461)->click();
  EXPECT_EQ(boxes_.Shown().back().text,
            "Unable to change to SysML data Project when Option \"Use extended format in requirement's detail\" is on.");
  EXPECT_FALSE(page_->Box(1461)->isChecked());
  // Turning the extended format off removes the reason for the refusal, so the same click on 1461
  // now holds. It also presets the relation type and other boxes and locks 1384, all before
  // anything is applied.
  page_->Box(1384)->click();
  page_->Box(1461)->click();
  ASSERT_TRUE(page_->Box(1461)->isChecked());
  EXPECT_EQ(page_->RelationTypeBox()->currentText(), "Nesting");
  EXPECT_TRUE(page_->Box(1131)->isChecked());
  EXPECT_TRUE(page_->Box(1376)->isChecked());
  EXPECT_FALSE(page_->Box(1297)->isChecked());
  EXPECT_FALSE(page_->Box(1384)->isEnabled());
  // Remembered because the fixture may or may not hold a row; the test needs it unchanged, not a
  // particular value.
  const std::string before = ProjectOption("IsSysML");
  // The answer has to be in place before Apply, which asks the question while it runs. With No,
  // Apply returns false and other options of the page stay unwritten too.
  boxes_.Answer("Are you sure you want to change SysML data Project?", win::IDNO);
  EXPECT_FALSE(sheet->Apply());
  EXPECT_EQ(Shown("Are you sure you want to change SysML data Project?"), 1);
  EXPECT_EQ(ProjectOption("IsSysML"), before);
  EXPECT_NE(h_->session.Option("IsSysML"), "true");
  EXPECT_EQ(ProjectOption("AutoAddRealize"), "") << "nothing written";
  sheet->done(QDialog::Rejected);
}

TEST_F(Operation1Page, ASysMLProjectKeepsItsRelationTypeAndTranslationFixesTwoSwitches) {
  auto& map = h_->session.OptionMap;
  // Both conditions are set up before the sheet is built, as the page is expected to show its
  // locked boxes from the start.
  map["IsSysML"] = "true";
  map["AutoAddRelType"] = "1";
  h_->session.m_pMultiLanguageSettings = std::make_unique<CMultiLanguageSettings>();
  h_->session.m_pMultiLanguageSettings->bTransEnabled = true;
  auto sheet = Sheet();
  EXPECT_FALSE(page_->Box(1461)->isEnabled());
  EXPECT_FALSE(page_->RelationTypeBox()->isEnabled());
  EXPECT_TRUE(page_->Box(1283)->isChecked());
  EXPECT_FALSE(page_->Box(1283)->isEnabled());
  EXPECT_FALSE(page_->Box(1384)->isChecked());
  EXPECT_FALSE(page_->Box(1384)->isEnabled());
  // Gives Apply a real change. AutoSaveCountStatus turning "true" proves that the Apply wrote
  // something, so the missing AutoAddRelType row is a deliberate omission and not an Apply that
  // did nothing.
  page_->Box(1191)->click();
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(ProjectOption("AutoAddRelType"), "") << "not written in a SysML project";
  EXPECT_EQ(map["AutoSaveCountStatus"], "true");
  sheet->done(QDialog::Accepted);
}

}  // namespace
}  // namespace dorvane
