// The package selection over the real module and a fixture project: the lazily filled tree,
// the child-list cache of a kept dialog, the model-root rule, "&Add New", and the paths.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "apptesting.h"
#include "controls/entername.h"
#include "controls/selectpackage.h"
#include "data/dorvanedata.h"
#include "modal.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
using dorvane::testing::OnNextModal;
using dorvane::testing::RunModal;
namespace win = valdo::win;

namespace {

// Each test gets its own project file. SetUp only builds it; the test calls Open itself, so that
// it can first change rows through Sql and have them in place when the project is read.
class SelectPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "project.qtlx").string();
    fixture_ = valdo::modeltool::storage::BuildFixture(
        path_, {.packages = 2, .requirements = 2, .tagsPerRequirement = 0, .relations = 0, .historyPerRequirement = 0});
    // Parent_ID 0 puts the row at the top level as a second model. No package names it as parent,
    // which gives the tests a model without children.
    Sql("insert into t_package (Name, Parent_ID, tl_guid) values ('Empty model', 0, "
        "'{0E0E0E0E-0000-4000-8000-000000000001}')");
  }
  // Runs after a failed assertion in the test body too, so the project is closed before data_ and
  // session_ are destroyed.
  void TearDown() override { data_.m_pManager->CloseProject(false); }

  // Uses a connection of its own and closes it before returning, so no handle stays on the file
  // when Open follows. The error text belongs to the connection and has to be read before the
  // close.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  void Open() { ASSERT_TRUE(data_.m_pManager->OpenProjectWithDialog(path_)) << data_.GetLastError(); }

  // The data object's calls, the child lists counted per package id.
  PackageSource CountingSource() {
    PackageSource source = PackageSource::Over(data_);
    // The init-capture takes the original childList before the assignment replaces it, so the
    // wrapper calls the real one and not itself. It also holds this, so the source must not be
    // used after the fixture is gone.
    source.childList = [this, list = source.childList](int32_t id) {
      // A first request creates the entry at 0 and raises it to 1. Ids that were never asked for
      // have no entry, so comparing the whole map also rules out extra fetches.
      ++fetched_[id];
      return list(id);
    };
    return source;
  }

  static QTreeWidget& Tree(CSelectPackage& d) { return *d.findChild<QTreeWidget*>("1086"); }
  // Searches only items that are already in the tree, so parents have to be expanded first.
  // Returns null when the name is absent or occurs more than once.
  static QTreeWidgetItem* Find(CSelectPackage& d, const QString& name) {
    auto found = Tree(d).findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.front() : nullptr;
  }
  // Accepts the null that Find may return and gives an empty list, so a missing item fails the
  // comparison instead of crashing the test.
  static QStringList Children(QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; item && i < item->childCount(); ++i) names << item->child(i)->text(0);
    return names;
  }
  static QStringList TopLevel(CSelectPackage& d) {
    QStringList names;
    for (int i = 0; i < Tree(d).topLevelItemCount(); ++i) names << Tree(d).topLevelItem(i)->text(0);
    return names;
  }
  // Buttons are found by object name. In these tests \"1\" ends the dialog with IDOK, \"2\" with
  // IDCANCEL, and \"1043\" is the add button.
  static void Click(CSelectPackage& d, const char* button) {
    QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
  }

  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  // Must be declared before data_, which is constructed from it. Members are destroyed in reverse
  // order, so the session outlives the data object.
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  CDorvaneData data_{session_};
  std::map<int32_t, int> fetched_;
};

TEST_F(SelectPackage, ModelsShowAnExpandButtonOnlyWhenTheyHoldPackages) {
  Open();
  CSelectPackage dialog(CountingSource());
  RunModal(dialog, [&] {
    EXPECT_EQ(TopLevel(dialog), (QStringList{"Model", "Empty model"})) << "the system's own model is left out";
    QTreeWidgetItem* model = Find(dialog, "Model");
    QTreeWidgetItem* empty = Find(dialog, "Empty model");
    ASSERT_TRUE(model && empty);
    // The indicator is forced on because the item has no child items yet; without it the user
    // would have nothing to click to trigger the fill.
    EXPECT_EQ(model->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(model->childCount(), 0) << "nothing fetched before it is opened";
    EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Id -1 stands for the list of models. That single request is enough to decide both expand
    // buttons, with no request for either model.
    EXPECT_EQ(fetched_, (std::map<int32_t, int>{{-1, 1}}));
    EXPECT_EQ(dialog.windowTitle(), "Please select package.");
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("1055")->isVisible());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1043")->isVisible());
    Click(dialog, "2");
  });
}

TEST_F(SelectPackage, EachPackageIsAskedOnceAndAKeptDialogReopensWithoutAsking) {
  Open();
  CSelectPackage dialog(CountingSource());
  // Both showings use the same dialog and the counts are never reset, so the second pass has to
  // meet the same numbers as the first.
  for (int showing = 0; showing < 2; ++showing) {
    RunModal(dialog, [&] {
      QTreeWidgetItem* model = Find(dialog, "Model");
      ASSERT_TRUE(model);
      // The first expansion fills the item. Collapsing and expanding again must neither fetch nor
      // add the children twice.
      model->setExpanded(true);
      model->setExpanded(false);
      model->setExpanded(true);
      QTreeWidgetItem* root = Find(dialog, "Requirements");
      ASSERT_TRUE(root);
      root->setExpanded(true);
      EXPECT_EQ(Children(root), (QStringList{"Package 1", "Package 2"}));
      Click(dialog, "2");
    });
    // Three lists are read in all: the models (-1), the packages of \"Model\" (1) and those of
    // \"Requirements\". Each count is still 1 after the second showing.
    EXPECT_EQ(fetched_, (std::map<int32_t, int>{{-1, 1}, {1, 1}, {static_cast<int32_t>(fixture_.rootPackageId), 1}}))
        << "showing " << showing;
  }
}

TEST_F(SelectPackage, AModelIsRefusedUnlessAllowedAndCancelKeepsTheEarlierResult) {
  Open();
  CSelectPackage dialog(data_);
  EXPECT_EQ(RunModal(dialog, [&] {
              Tree(dialog).setCurrentItem(Find(dialog, "Model"));
              Click(dialog, "1");
              // A refused OK leaves the same showing open, so the steps below carry on in it after
              // the message.
              EXPECT_TRUE(dialog.isVisible());
              EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"You can't select the Model Root package."});
              Find(dialog, "Model")->setExpanded(true);
              Tree(dialog).setCurrentItem(Find(dialog, "Requirements"));
              // Changed before OK so that GetCheck can be seen to return the user's setting after
              // the dialog has closed.
              dialog.findChild<QCheckBox*>("1055")->setChecked(false);
              Click(dialog, "1");
            }),
            win::IDOK);
  EXPECT_EQ(dialog.GetSelectedPackageID(), fixture_.rootPackageId);
  EXPECT_FALSE(dialog.GetCheck());
  // The path runs from the model down to the chosen package and includes both ends.
  EXPECT_EQ(dialog.SelectionPath(), (std::vector<int32_t>{1, static_cast<int32_t>(fixture_.rootPackageId)}));

  EXPECT_EQ(RunModal(dialog, [&] {
              EXPECT_EQ(Tree(dialog).currentItem()->text(0), "Requirements") << "opens at the last choice";
              Click(dialog, "2");
            }),
            win::IDCANCEL);
  // The cancelled showing must not disturb the id accepted by the showing before it.
  EXPECT_EQ(dialog.GetSelectedPackageID(), fixture_.rootPackageId);

  dialog.AllowModelRoot();
  EXPECT_EQ(RunModal(dialog, [&] {
              Tree(dialog).setCurrentItem(Find(dialog, "Empty model"));
              Click(dialog, "1");
            }),
            win::IDOK);
  // Still the one message from the first showing, so choosing a model raised no further one.
  EXPECT_EQ(boxes_.Texts().size(), 1u);
  // The database assigned the id of \"Empty model\", so the test does not compare it with a fixed
  // number, only with 0 and the earlier choice.
  EXPECT_NE(dialog.GetSelectedPackageID(), 0);
  EXPECT_NE(dialog.GetSelectedPackageID(), fixture_.rootPackageId);
}

TEST_F(SelectPackage, AddNewShowsTheNewPackageAndAReopenedDialogFetchesItsParentAgain) {
  Open();
  CSelectPackage dialog(CountingSource());
  dialog.EnableAddNew(true);
  // Title and check text are given as string ids; the expectations inside the showing give the
  // texts they resolve to.
  dialog.SetTitle(142);
  dialog.SetCheckText(611);
  RunModal(dialog, [&] {
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1043")->isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Specify package for Requirements");
    EXPECT_EQ(dialog.findChild<QCheckBox*>("1055")->text(), "Exclude elements under child package.");
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("1055")->isChecked());
    Find(dialog, "Model")->setExpanded(true);
    Tree(dialog).setCurrentItem(Find(dialog, "Requirements"));
    // Has to be registered before the click on \"1043\", because that click runs the name dialog
    // modally and returns only once this handler has closed it.
    OnNextModal<CEnterName>([](CEnterName& enter) {
      EXPECT_EQ(enter.windowTitle(), "Please enter name.");
      QTest::keyClicks(enter.findChild<QLineEdit*>("1006"), "Added");
      QTest::mouseClick(enter.findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    Click(dialog, "1043");
    EXPECT_EQ(Children(Find(dialog, "Requirements")), (QStringList{"Package 1", "Package 2", "Added"}));
    // The new package becomes the current item, so it could be accepted at once with OK.
    EXPECT_EQ(Tree(dialog).currentItem()->text(0), "Added");
    // Cancelling the selection does not undo the added package: the second showing still lists it.
    Click(dialog, "2");
  });
  int32_t root = static_cast<int32_t>(fixture_.rootPackageId);
  // Adding does not cost a second request within the same showing, although the tree already lists
  // three children.
  EXPECT_EQ(fetched_[root], 1);
  RunModal(dialog, [&] {
    Find(dialog, "Model")->setExpanded(true);
    Find(dialog, "Requirements")->setExpanded(true);
    EXPECT_EQ(Children(Find(dialog, "Requirements")), (QStringList{"Package 1", "Package 2", "Added"}));
    Click(dialog, "2");
  });
  // Adding drops the cached list of the parent, so the next expansion asks again and the count
  // goes from 1 to 2. A list kept from before would lack \"Added\".
  EXPECT_EQ(fetched_[root], 2) << "the parent's list is fetched afresh";
  EXPECT_EQ(fetched_[1], 2) << "and so is its parent's";
}

TEST_F(SelectPackage, AFirstChildNamedLikeAPlaceholderIsShownOnce) {
  // The package name is held in two tables, so both rows are renamed, and before Open so that the
  // project is read with the new name.
  Sql("update t_package set Name = 'DUMMY' where Name = 'Package 1'");
  Sql("update t_object set Name = 'DUMMY' where Name = 'Package 1' and Object_Type = 'Package'");
  Open();
  CSelectPackage dialog(data_);
  RunModal(dialog, [&] {
    Find(dialog, "Model")->setExpanded(true);
    QTreeWidgetItem* root = Find(dialog, "Requirements");
    root->setExpanded(true);
    // A fill that recognised its placeholder by name could mistake this real child for one.
    // Reopening the item would then lose or repeat it.
    root->setExpanded(false);
    root->setExpanded(true);
    EXPECT_EQ(Children(root), (QStringList{"DUMMY", "Package 2"}));
    Click(dialog, "2");
  });
}

TEST_F(SelectPackage, TheInitialPackageOpensExpandedAndARootRestrictsTheTree) {
  Open();
  auto root = data_.GetRootPackage();
  ASSERT_TRUE(root);
  auto first = data_.GetPackageByTLID(static_cast<int32_t>(fixture_.packageIds.at(0)));
  ASSERT_TRUE(first);
  CSelectPackage dialog(data_);
  // Takes the package's handle, not its numeric id, and works out the path at once: SelectionPath
  // is complete before the dialog has been shown.
  dialog.SetInitialPackage(first->get_TLAID());
  EXPECT_EQ(dialog.SelectionPath(), (std::vector<int32_t>{1, static_cast<int32_t>(fixture_.rootPackageId),
                                                          static_cast<int32_t>(fixture_.packageIds.at(0))}));
  RunModal(dialog, [&] {
    ASSERT_TRUE(Tree(dialog).currentItem());
    EXPECT_EQ(Tree(dialog).currentItem()->text(0), "Package 1");
    // To make \"Package 1\" current, the dialog fills and expands its ancestors on the path,
    // though the test expands nothing itself.
    EXPECT_TRUE(Find(dialog, "Requirements")->isExpanded());
    Click(dialog, "2");
  });

  dialog.SetRootPackage(root);
  dialog.SetInitialPackage(root->get_TLAID());  // the root's own handle changes nothing
  // Still the model, \"Requirements\" and \"Package 1\". Had the root's handle been taken as a new
  // choice, the path would end at \"Requirements\" with two ids.
  EXPECT_EQ(dialog.SelectionPath().size(), 3u);
  EXPECT_EQ(RunModal(dialog, [&] {
              EXPECT_EQ(TopLevel(dialog), QStringList{"Requirements"});
              EXPECT_EQ(Tree(dialog).currentItem()->text(0), "Package 1") << "ids above the root are skipped";
              Tree(dialog).setCurrentItem(Find(dialog, "Requirements"));
              Click(dialog, "1");
            }),
            win::IDOK);
  EXPECT_EQ(dialog.GetSelectedPackageID(), fixture_.rootPackageId) << "the root itself may be chosen";
  // \"Requirements\" is a top-level item here but not a model, so it is accepted without
  // AllowModelRoot and without a message.
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(SelectPackage, ACyclicParentChainEndsThePathAtTheRepeatedPackage) {
  Open();
  int32_t a = static_cast<int32_t>(fixture_.packageIds.at(0));
  int32_t b = static_cast<int32_t>(fixture_.packageIds.at(1));
  PackageSource source = PackageSource::Over(data_);
  // Makes the two packages each other's parent. Starting at a, the walk finds b, then a again, and
  // stops there, so the path read from the top is b, a.
  source.parentOf = [a, b](int32_t id) -> std::optional<int32_t> { return id == a ? b : a; };
  CSelectPackage dialog(source);
  dialog.SetInitialPackage(data_.GetPackageByTLID(a)->get_TLAID());
  EXPECT_EQ(dialog.SelectionPath(), (std::vector<int32_t>{b, a}));
  // Showing the dialog must also end normally with a path that does not begin at a model.
  RunModal(dialog, [&] { Click(dialog, "2"); });
}

TEST(PackageList, RecordsEndAtTheFirstMissingTab) {
  // A record is a name and two numbers, each closed by a tab, the last one included.
  EXPECT_EQ(ParsePackageList("Model\t1\t2\tEmpty\t7\t0\t"),
            (std::vector<PackageRecord>{{"Model", 1, 2}, {"Empty", 7, 0}}));
  // \"Half\" has no tab after its 9, so the incomplete record is dropped and the complete one
  // before it is kept.
  EXPECT_EQ(ParsePackageList("Model\t1\t2\tHalf\t9"), (std::vector<PackageRecord>{{"Model", 1, 2}}));
  EXPECT_TRUE(ParsePackageList("").empty());
}

}  // namespace
