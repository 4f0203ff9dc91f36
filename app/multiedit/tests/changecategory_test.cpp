// The category dialog offscreen: what it preselects, when OK is enabled, what it answers.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "modal.h"
#include "multiedit/requirementchangecategory.h"
#include "platform/win/message_box.h"

namespace dorvane {
namespace {

// The order matters: "Functional" stands before "Func", so a search for the shorter name meets the
// longer one first.
const std::vector<std::string> kCategories{"Functional", "Performance", "Func", "Non-functional"};

// Index -1 stands for no selection. "func" expects 0 although entry 2 is the same word, because
// the match is by beginning and stops at the first hit.
TEST(ChangeCategory, PreselectsTheFirstNameBeginningWithTheCurrentOneLetterCaseIgnored) {
  struct Row {
    std::string current;
    int index;
  } rows[] = {
      {"Performance", 1},
      {"func", 0},        // a prefix of two names: the first in list order
      {"Non", 3},
      {"Missing", -1},    // not in the list
      {"", -1},           // the lists pass none
  };
  for (const Row& row : rows) {
    CRequirementChangeCategory dialog(kCategories);
    dialog.SetCurrentCategory(row.current);
    dialog.SetRequirementLabel("Change 2 requirements categories.");
    // The checks run while the dialog is open, since the combo box and the label are filled by
    // DoModal and not by the constructor or the setters.
    testing::RunModal(dialog, [&] {
      auto* combo = dialog.findChild<QComboBox*>("1359");
      EXPECT_EQ(combo->count(), 4);
      EXPECT_EQ(combo->currentIndex(), row.index) << row.current;
      EXPECT_EQ(dialog.findChild<QLabel*>("1407")->text(), "Change 2 requirements categories.");
      EXPECT_FALSE(dialog.findChild<QPushButton*>("1")->isEnabled()) << row.current;
      dialog.reject();
    });
    // Rejecting skips OnOK, so the preselected name must not leak out as an answer.
    EXPECT_EQ(dialog.GetNewCategory(), "");
  }
}

// Starts on index 0, "Functional". The click on the disabled button has no effect; one Down key
// moves to index 1, "Performance", and that change of index enables OK.
TEST(ChangeCategory, OkWaitsForTheUsersChangeAndAnswersTheChoice) {
  CRequirementChangeCategory dialog(kCategories);
  dialog.SetCurrentCategory("Functional");
  EXPECT_EQ(testing::RunModal(dialog,
                              [&] {
                                auto* combo = dialog.findChild<QComboBox*>("1359");
                                auto* ok = dialog.findChild<QPushButton*>("1");
                                QTest::mouseClick(ok, Qt::LeftButton);
                                EXPECT_TRUE(dialog.isVisible()) << "OK is disabled for the preselection";
                                combo->setFocus();
                                QTest::keyClick(combo, Qt::Key_Down);
                                EXPECT_EQ(combo->currentText(), "Performance");
                                ASSERT_TRUE(ok->isEnabled());
                                QTest::mouseClick(ok, Qt::LeftButton);
                              }),
            valdo::win::IDOK);
  EXPECT_EQ(dialog.GetNewCategory(), "Performance");
}

// With no current category set, the dialog opens without a selection and the Down key makes one.
// Cancel leads to reject, so the result stays as OnInitDialog cleared it, whatever the combo box
// shows.
TEST(ChangeCategory, CancelAnswersNoCategoryEvenAfterAChoice) {
  CRequirementChangeCategory dialog(kCategories);
  EXPECT_EQ(testing::RunModal(dialog,
                              [&] {
                                auto* combo = dialog.findChild<QComboBox*>("1359");
                                combo->setFocus();
                                QTest::keyClick(combo, Qt::Key_Down);
                                QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
                              }),
            valdo::win::IDCANCEL);
  EXPECT_EQ(dialog.GetNewCategory(), "");
}

}  // namespace
}  // namespace dorvane
