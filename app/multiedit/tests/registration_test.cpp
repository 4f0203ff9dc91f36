// Both dialogs through the main window's factories over a real project: the list's checked
// rows edited together, and a category chosen among the project's own.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "apptesting.h"
#include "frametesting.h"
#include "modal.h"
#include "modeltool/element.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "multiedit/multieditregistration.h"
#include "multiedit/requirementattributes.h"
#include "multiedit/requirementchangecategory.h"
#include "platform/com/factory.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/qtapartment.h"
#include "tessaly/types.h"
#include "testsupport/sandbox.h"
#include "ui/optiontree/optiontree.h"

namespace dorvane {
namespace {

// Gives each test its own project file with three requirements, a main frame opened on it and a
// registry that RegisterMultiEdit has filled. The member order matters: data_ is built from
// session_, and frame_ comes after session_, data_ and registry_, so it is destroyed before the
// three it was made with.
class MultiEditCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "Multi.qtlx").string();
    fixture_ = valdo::modeltool::storage::BuildFixture(
        path_, {.packages = 1, .requirements = 3, .tagsPerRequirement = 6, .relations = 0, .historyPerRequirement = 0});
    data_.LoadAppSettings();
    RegisterMultiEdit(registry_);
    frame_ = testing::NewTestFrame(session_, data_, registry_);
    // A failure here ends SetUp and the test body is skipped, so the tests can rely on an open
    // project.
    ASSERT_TRUE(frame_->OpenProject(path_, false));
    // Handles follow the order of requirementIds, so handles_[i] and requirementIds[i] are the
    // same requirement: the factories take the handle, the SQL checks the id.
    for (int64_t id : fixture_.requirementIds)
      handles_.push_back(data_.m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id)));
    boxes_.Clear();  // the open's own notices
  }
  void TearDown() override { frame_->CloseProject(false); }

  QtApartment apartment_;
  testing::MessageBoxes boxes_;
  DorvaneSession session_;
  CDorvaneData data_{session_};
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  std::vector<int32_t> handles_;
};

// Rows 0 and 2 are edited and row 1 is left out, so an edit that spread to the whole list would
// show up.
TEST_F(MultiEditCommands, CheckedRowsAreEditedTogetherAndTheirLocksGivenBack) {
  ASSERT_TRUE(registry_.factories.requirementAttributesDialog);
  // Set up before the factory call, because that call opens the dialog and the checks after it
  // read what the dialog saved.
  testing::OnNextModal<CRequirementAttributes>([](CRequirementAttributes& dialog) {
    auto* tree = dialog.findChild<valdo::ui::OptionTree*>("98");
    ASSERT_TRUE(tree->OpenEditor(tree->FindItemByData(217)));
    QTest::keyClicks(tree->Editor(), "8.1");
    tree->EndEdit();
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
  });
  registry_.factories.requirementAttributesDialog(*frame_, {handles_[0], handles_[2]});
  // Reads the project file directly instead of the loaded objects, so the checks see what was
  // really stored. The id is appended to the text, so each query has to end in its "Object_ID = "
  // condition.
  auto column = [&](const char* sql, int row) {
    return testing::RunSqlite(path_, std::string(sql) + std::to_string(fixture_.requirementIds[row]));
  };
  EXPECT_EQ(column("select Version from t_object where Object_ID = ", 0), "8.1");
  EXPECT_NE(column("select Version from t_object where Object_ID = ", 1), "8.1");
  EXPECT_EQ(column("select Version from t_object where Object_ID = ", 2), "8.1");
  // "Locked=false;" is 13 characters long, hence the 13 in substr: the row's lock entry must read
  // false again after the edit.
  EXPECT_EQ(column("select substr(Style, 1, 13) from t_object where Object_ID = ", 0), "Locked=false;");

  // Every row held by another user: the refusal alone, no dialog.
  auto other = valdo::com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
  ASSERT_TRUE(other->OpenFile(path_));
  // The lock is set through a second repository on the same file, so the frame's own repository is
  // not its holder.
  other->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[1]))->put_Locked(true);
  registry_.factories.requirementAttributesDialog(*frame_, {handles_[1]});
  // Compares the whole list: exactly one box with this text. The boxes were cleared in SetUp, so
  // this also proves that the successful edit above raised none.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(691)});
  other->Exit();
}

TEST_F(MultiEditCommands, TheCategoryDialogOffersTheProjectsCategories) {
  ASSERT_TRUE(registry_.factories.changeCategoryDialog);
  ASSERT_FALSE(data_.m_aCategoryNames.empty());
  testing::OnNextModal<CRequirementChangeCategory>([&](CRequirementChangeCategory& dialog) {
    auto* combo = dialog.findChild<QComboBox*>("1359");
    ASSERT_EQ(combo->count(), static_cast<int>(data_.m_aCategoryNames.size()));
    EXPECT_EQ(combo->currentIndex(), -1) << "the list passes no category";
    combo->setFocus();
    // From index -1 the Down key selects entry 0, which is why the factory must return the first
    // category name.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
  });
  EXPECT_EQ(registry_.factories.changeCategoryDialog(*frame_, "", "Change 2 requirements categories."),
            data_.m_aCategoryNames[0]);
  // The second round passes a category and expects it preselected. Rejecting must give nullopt,
  // which tells a cancelled dialog from a chosen name.
  testing::OnNextModal<CRequirementChangeCategory>([&](CRequirementChangeCategory& dialog) {
    EXPECT_EQ(dialog.findChild<QComboBox*>("1359")->currentText().toStdString(), data_.m_aCategoryNames[0]);
    dialog.reject();
  });
  EXPECT_EQ(registry_.factories.changeCategoryDialog(*frame_, data_.m_aCategoryNames[0], "REQ00001 Requirement 1"),
            std::nullopt);
}

}  // namespace
}  // namespace dorvane
