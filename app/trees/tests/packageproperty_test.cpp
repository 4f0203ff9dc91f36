// The package accessor, the package dialogs and their save over a real project.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "apptesting.h"
#include "controls/xedit.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "frametesting.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "testsupport/sandbox.h"
#include "trees/packagedialog.h"
#include "trees/projecttreemenus.h"
#include "trees/projectview.h"

namespace dorvane {
namespace {

namespace storage = valdo::modeltool::storage;

// The result is 1 padded with zeros to the length of the entered text, whatever number was
// entered: four digits "0042" give "0001". Empty input has no width to keep and still yields "1".
TEST(RestartedCounter, KeepsTheEnteredWidth) {
  EXPECT_EQ(RestartedCounter("0042"), "0001");
  EXPECT_EQ(RestartedCounter("7"), "1");
  EXPECT_EQ(RestartedCounter(""), "1");
  EXPECT_EQ(RestartedCounter("123456789"), "000000001");
}

// Each test gets its own new project file holding one package and one requirement, opened in a
// test frame. Tests look at the outcome from two sides: through data_, which the running program
// uses, and through Sql(), which queries the file by its path.
class PackageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Packages.qtlx").string();
    storage::BuildFixture(project_, {.packages = 1, .requirements = 1, .tagsPerRequirement = 0, .relations = 0,
                                     .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    // The command rows and the project tree go into registry_ before the frame is built, because
    // the frame receives the registry in its constructor call.
    AddShellCommandRows(registry_.commands);
    RegisterProjectTree(registry_);
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
    EXPECT_TRUE(frame_->OpenProject(project_, false));
  }
  void TearDown() override {
    // The frame was built on a reference to *data_, so it has to go before the data does.
    frame_.reset();
    data_.reset();
  }
  int32_t Package1() {
    // Index 0 is enough because the fixture is built with a single package below the root, the one
    // named "Package 1".
    return data_->GetRootPackage()->GetChildList()->GetAt(0).As<tessaly::_Package>()->get_TLAID();
  }
  std::string Sql(const std::string& q) { return dorvane::testing::RunSqlite(project_, q); }
  std::vector<std::string> Items(QComboBox& combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo.count(); ++i) out.push_back(combo.itemText(i).toStdString());
    return out;
  }

  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::string project_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(PackageDialogTest, AccessorNamesAndRefusals) {
  CPackageProperty accessor(*data_);
  EXPECT_FALSE(accessor.GetPackage()) << "handle 0";
  // A nonzero result is the number of the refusal message; 0, as checked below once the package is
  // set, means that the parent does not stand in the way.
  EXPECT_EQ(accessor.GetParentLockMessage(), 676) << "no parent refuses";
  accessor.SetPackageTLAID(Package1());
  EXPECT_EQ(accessor.GetPackageName(), "Package 1");
  EXPECT_EQ(accessor.GetParentTLAID(), data_->GetRootPackage()->get_TLAID());
  EXPECT_EQ(accessor.GetParentLockMessage(), 0);
  // The ID is put on the element fetched through data_, not through the accessor, so the accessor
  // has to pick up the change without being given its handle again.
  data_->GetElementByTLAID(Package1()).As<tessaly::_Package>()->put_ID("P1");
  session_.OptionMap["ShowIDTree"] = "TRUE";
  EXPECT_EQ(accessor.GetDisplayName(session_), "P1 Package 1");
  session_.OptionMap["ShowIDTree"] = "false";
  EXPECT_EQ(accessor.GetDisplayName(session_), "Package 1");
}

TEST_F(PackageDialogTest, EditsChecksAndTheLock) {
  // The part of the option's key after "RequirementListItemList_" turns up as a list name in the
  // combo box. The option is set before the dialog is built and filled.
  session_.OptionMap["RequirementListItemList_Review"] = "1,2,";
  CPackagePropertyDialog dialog(*frame_);
  dialog.SetPackageTLAID(Package1());
  dialog.InitData();
  EXPECT_FALSE(dialog.IsReadOnly());
  EXPECT_TRUE(dialog.HasLock());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  EXPECT_EQ(Items(*dialog.ListCombo()), (std::vector<std::string>{"[Inheritance]", "[Local Setting]", "Review"}));
  EXPECT_EQ(Items(*dialog.CategoryCombo())[1], "[Non Specify]");
  EXPECT_EQ(dialog.NameEdit()->GetText(), "Package 1");

  // The same dialog goes through two refusals and then a save, so a refused OnOK has to leave it
  // usable. The name is made valid before the ID is spoiled, so that the second message can come
  // from the ID check alone.
  dialog.NameEdit()->setText("");
  EXPECT_FALSE(dialog.OnOK());
  EXPECT_EQ(boxes_.Texts().back(), "Please enter name.");
  dialog.NameEdit()->setText("Renamed");
  dialog.IdEdit()->setText("A B");
  EXPECT_FALSE(dialog.OnOK());
  EXPECT_EQ(boxes_.Texts().back(), "The ID cannot contain spaces.");
  dialog.IdEdit()->setText("");
  // Index 2 is "Review", after "[Inheritance]" at 0 and "[Local Setting]" at 1.
  dialog.ListCombo()->setCurrentIndex(2);
  ASSERT_TRUE(dialog.OnOK()) << (boxes_.Texts().empty() ? "" : boxes_.Texts().back());
  EXPECT_FALSE(dialog.HasLock()) << "closing gives the lock back";
  EXPECT_EQ(Sql("select Name from t_package where Name = 'Renamed';"), "Renamed");
  EXPECT_EQ(data_->GetElementByTLAID(Package1()).As<tessaly::_Package>()->GetTagValue("RequirementListName"),
            "Review");
}

TEST_F(PackageDialogTest, RootDialogHasNoInheritanceAndStoresItsTextsAfterTheSave) {
  CPackageRootDialog dialog(*frame_);
  dialog.SetPackageTLAID(data_->GetRootPackage()->get_TLAID());
  dialog.InitData();
  EXPECT_EQ(Items(*dialog.ListCombo()), std::vector<std::string>{"[Local Setting]"});
  EXPECT_FALSE(dialog.CategoryCombo());
  dialog.PurposeEdit()->SetText("Why");
  dialog.NameEdit()->setText("");
  EXPECT_FALSE(dialog.OnOK());
  // The root is read through the data layer before and after the save, to show that the typed
  // purpose reaches it with the successful OnOK and not with the refused one.
  auto root = data_->GetRootPackage();
  EXPECT_EQ(root->GetExtendedAttribute("GOAL"), "") << "not stored while the save is refused";
  dialog.NameEdit()->setText("Requirements");
  ASSERT_TRUE(dialog.OnOK());
  EXPECT_EQ(root->GetExtendedAttribute("GOAL"), "Why");
  EXPECT_EQ(root->GetTagValue("RequirementListName"), "") << "[Local Setting] is the first entry here";
}

// The root package's Purpose and Scope as the file holds them, read past the program.
TEST_F(PackageDialogTest, RootDialogStoresPurposeAndScopeWithItsSaveAndNotWithARefusedOne) {
  const int32_t root = data_->GetRootPackage()->get_TLAID();
  // The two texts hang on the package's row in t_object, not on its t_package row, so that row's
  // Object_ID is looked up by GUID.
  const std::string element = "(select Object_ID from t_object where Object_Type = 'Package' and tl_guid = '" +
                              data_->GetRootPackage()->get_GUID() + "')";
  // Gives one "Property=Value" line for each stored text, GOAL before RANGE through the sort, and
  // an empty string when neither is stored.
  auto stored = [&] {
    return Sql("select Property || '=' || Value from t_objectproperties where Object_ID = " + element +
               " and Property in ('GOAL', 'RANGE') order by Property");
  };
  auto setLocked = [&](bool locked) {
    Sql("update t_object set Style = '" + std::string(locked ? "Locked=true;" : "Locked=false;") +
        "' where Object_ID = " + element);
  };
  {
    // Locked in the file by another user meanwhile: the save is refused.
    CPackageRootDialog dialog(*frame_);
    dialog.SetPackageTLAID(root);
    dialog.InitData();
    dialog.PurposeEdit()->SetText("Refused purpose");
    dialog.ScopeEdit()->SetText("Refused scope");
    // The lock is written after InitData, so the dialog has already opened and taken its texts
    // when the save meets the lock.
    setLocked(true);
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(stored(), "");
    // Unlocked again, because the Update below must succeed: had it been refused too, finding
    // nothing stored would prove nothing.
    setLocked(false);
  }
  // A later save of the package by another way writes nothing the refused dialog had typed.
  auto package = data_->GetElementByTLAID(root).As<tessaly::_Package>();
  ASSERT_TRUE(package && package->Update()) << (package ? package->GetLastError() : "");
  EXPECT_EQ(stored(), "");

  CPackageRootDialog dialog(*frame_);
  dialog.SetPackageTLAID(root);
  dialog.InitData();
  dialog.PurposeEdit()->SetText("Why");
  dialog.ScopeEdit()->SetText("Where");
  ASSERT_TRUE(dialog.OnOK()) << (boxes_.Texts().empty() ? "" : boxes_.Texts().back());
  EXPECT_EQ(stored(), "GOAL=Why\nRANGE=Where");
}

// Every field is read-only when the project is, the two texts of the root included.
TEST_F(PackageDialogTest, RootDialogOfAReadOnlyProjectChangesNothing) {
  // Raised before the dialog exists, so that InitData already finds the project read-only.
  data_->m_bReadOnly = true;
  CPackageRootDialog dialog(*frame_);
  dialog.SetPackageTLAID(data_->GetRootPackage()->get_TLAID());
  dialog.InitData();
  ASSERT_TRUE(dialog.IsReadOnly());
  EXPECT_TRUE(dialog.NameEdit()->isReadOnly());
  EXPECT_TRUE(dialog.SummaryEdit()->isReadOnly());
  EXPECT_TRUE(dialog.PurposeEdit()->isReadOnly());
  EXPECT_TRUE(dialog.ScopeEdit()->isReadOnly());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(PackageDialogTest, NewPackageThroughTheTreeCommand) {
  auto* view = dynamic_cast<CProjectView*>(frame_->GetLeftView()->CurrentTree());
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->SelectElement(Package1()));
  bool seen = false;
  // The timer is queued before the command runs, because the modal dialog keeps RouteCommand from
  // returning. It fires in the dialog's own event loop and fills in and closes the dialog from
  // there. The captured seen is still alive then, as the test is waiting inside RouteCommand.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CPackagePropertyDialog*>(QApplication::activeModalWidget());
    // With no such dialog active, seen stays false and the check after the command reports it.
    if (!dialog) return;
    seen = true;
    EXPECT_EQ(dialog->CounterEdit()->GetText(), "001");
    dialog->NameEdit()->setText("Made Here");
    // A click on a disabled button does nothing, so the button is enabled by hand first.
    dialog->OkButton()->setEnabled(true);
    dialog->OkButton()->click();
  });
  view->RouteCommand(kCmdNewPackage);
  EXPECT_TRUE(seen);
  // The parent is part of the query, so the count is 1 only if the new package landed below the
  // selected one.
  EXPECT_EQ(Sql("select count(*) from t_package where Name = 'Made Here' and Parent_ID = "
                "(select Package_ID from t_package where Name = 'Package 1');"),
            "1");
}

}  // namespace
}  // namespace dorvane
