// The project tree over a real project file opened by the real main window offscreen: node
// texts, sorting, the levels loaded on demand and the update kinds.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"
#include "trees/projectview.h"
#include "controls/dialoghost.h"
#include "controls/replacewalker.h"
#include "projecttreefixture.h"

namespace dorvane {
namespace {

using Kind = ProjectTreeModel::Kind;

// One case of the table below. The fields after name stand in the argument order of
// RequirementNodeText, whose last argument is the literal "Name" in each case; name is there for
// the failure message.
struct TextRow {
  const char* name;
  bool showId, addPackageId;
  const char* packageId;
  const char* requirementId;
  const char* expected;
};

// Two joins differ here: the package ID runs straight into the requirement ID, so a separator has
// to be part of the package ID ("PK-" and "R1" give "PK-R1"), while one space parts the joined IDs
// from the name. With both IDs empty or hidden there is no space either.
TEST(RequirementNodeText, FollowsTheIdOptions) {
  const TextRow rows[] = {
      {"no ids shown", false, true, "PK", "R1", "Name"},
      {"empty id, no leading space", true, false, "PK", "", "Name"},
      {"id then one space", true, false, "PK", "R1", "R1 Name"},
      {"package id joined without separator", true, true, "PK-", "R1", "PK-R1 Name"},
      {"package id alone", true, true, "PK", "", "PK Name"},
  };
  // All rows share one expectation, so a failure would not tell which case broke without the row's
  // name streamed into it.
  for (const TextRow& r : rows)
    EXPECT_EQ(RequirementNodeText(r.showId, r.addPackageId, r.packageId, r.requirementId, "Name"), r.expected)
        << r.name;
  // An empty package ID must not leave its space behind: the text is "Pkg", not " Pkg".
  EXPECT_EQ(PackageNodeText(true, "", "Pkg"), "Pkg");
  EXPECT_EQ(PackageNodeText(true, "P1", "Pkg"), "P1 Pkg");
  EXPECT_EQ(PackageNodeText(false, "P1", "Pkg"), "Pkg");
}

TEST(ProjectTreeSort, OrdersByKindRootIdAndPosition) {
  using Key = ProjectTreeModel::SortKey;
  // The key's fields are package, root, ID and tree position. The root gets "Z" and 9, the last ID
  // and the last position of the set, so that it can win through its root flag alone.
  const Key root{true, true, "Z", 9}, package{true, false, "A", 1}, a10{false, false, "A10", 2},
      a9{false, false, "A9", 1}, lower{false, false, "a1", 0};
  EXPECT_TRUE(ProjectTreeModel::SortsBefore(root, package, true)) << "the root package first, whatever its ID";
  EXPECT_FALSE(ProjectTreeModel::SortsBefore(package, root, false));
  EXPECT_TRUE(ProjectTreeModel::SortsBefore(package, a9, true)) << "packages before requirements";
  EXPECT_FALSE(ProjectTreeModel::SortsBefore(a9, package, false));
  // The second characters decide: '1' comes before '9', so "A10" goes before "A9", where a
  // comparison by number would put 9 before 10.
  EXPECT_TRUE(ProjectTreeModel::SortsBefore(a10, a9, true)) << "character codes, not numbers";
  EXPECT_TRUE(ProjectTreeModel::SortsBefore(a9, lower, true)) << "lower case after upper case";
  // Without the ID sort the positions count: 0 for "a1" against 1 for "A9", the reverse of the ID
  // order tested just above.
  EXPECT_TRUE(ProjectTreeModel::SortsBefore(lower, a9, false)) << "tree position without IDSortTree";
  // A key must not sort before itself; standard sorting algorithms need such a strict order and
  // may misbehave without it.
  EXPECT_FALSE(ProjectTreeModel::SortsBefore(a9, a9, true));
}


TEST_F(ProjectTreeTest, OpensExpandedDownToThePackagesThatHoldRequirements) {
  CProjectView& view = Open();
  EXPECT_EQ(frame_->GetLeftView()->Sheets().Current(), 0);
  ASSERT_EQ(Model().rowCount(), 1) << "no trash node without CanDelete, UseTrash and ShowTrash";
  const QModelIndex root = Model().index(0, 0);
  EXPECT_EQ(root.data().toString(), "Requirements");
  EXPECT_EQ(Model().KindOf(root), Kind::Root);
  EXPECT_TRUE(view.Tree()->isExpanded(root));
  EXPECT_EQ(view.GetSelectedElementID(), Model().HandleOf(root));
  EXPECT_EQ(Texts(root), (QStringList{"Group", "Package 1", "Package 2", "Package 3"}));
  const QModelIndex group = Find("Group");
  EXPECT_TRUE(view.Tree()->isExpanded(group)) << "a package of packages opens";
  const QModelIndex subA = Find("Sub A");
  ASSERT_TRUE(subA.isValid());
  EXPECT_FALSE(view.Tree()->isExpanded(subA)) << "a package with requirements stays closed";
  EXPECT_FALSE(Model().IsLoaded(subA));
  // The model answers that there are children while it has no rows for them yet. The view needs
  // this answer to offer the expansion that loads the level.
  EXPECT_TRUE(Model().hasChildren(subA));
  EXPECT_EQ(Model().rowCount(subA), 0) << "no node below a collapsed package";
  EXPECT_EQ(Model().rowCount(Find("Package 1")), 0);
  // The root, its four packages and Sub A make six. Sub A counts because Group was opened; nothing
  // below Sub A or the numbered packages has a node yet.
  EXPECT_EQ(Model().MappedCount(), 6u);

  view.Tree()->expand(subA);
  EXPECT_EQ(Texts(subA), (QStringList{"A10 Ten", "A9 Nine", "a1 One"})) << "character-code order of the IDs";
  EXPECT_EQ(view.ElementImages().Count(), 20);
  EXPECT_EQ(root.data(ProjectTreeModel::ImageRole).toInt(), kImageRootPackage);
  EXPECT_EQ(group.data(ProjectTreeModel::ImageRole).toInt(), kImagePackage);
  const int categoryImage = Find("A10 Ten").data(ProjectTreeModel::ImageRole).toInt();
  EXPECT_GE(categoryImage, kImageFirstCategory);
  // The upper bound is the number of element images checked above, so the node's image number lies
  // within the list.
  EXPECT_LT(categoryImage, 20);
  const QImage icon = view.ElementImages().Image(kImagePackage);
  EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "the magenta background is transparent";
  EXPECT_EQ(icon.pixelColor(3, 8).alpha(), 255);
  // Saves a picture of the tree for viewing by eye when the environment variable names a file;
  // otherwise the test runs without showing the view here.
  if (const char* shot = std::getenv("TREE_SCREENSHOT")) {
    view.resize(260, 320);
    view.show();
    QApplication::processEvents();
    view.grab().save(shot);
  }
  const QModelIndex nine = Find("A9 Nine");
  EXPECT_TRUE(Model().hasChildren(nine)) << "a requirement with a child requirement";
  EXPECT_EQ(Model().rowCount(nine), 0);
  // The move buttons are off because the tree is sorted by ID here; the test with IDSortTree set
  // to false finds them on.
  EXPECT_TRUE(view.ToolButton(kTreeMoveUpButton) && !view.ToolButton(kTreeMoveUpButton)->isEnabled());
  EXPECT_TRUE(view.ToolButton(kExpandAll)->isEnabled());
  EXPECT_FALSE(view.ToolButton(kTreeOptions)->isEnabled());
  // The tester fetches every level.
  QAbstractItemModelTester tester(&Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Walking the model loads the closed levels too: the six nodes from the start, Ten, Nine, One
  // and Child, and the six requirements of Package 1 to Package 3.
  EXPECT_EQ(Model().MappedCount(), 16u);
}

TEST_F(ProjectTreeTest, OnlyTheRootOpensWhenAsked) {
  // Set before Open, because the first build of the tree decides which packages open.
  options_["RootPackageTreeOnlyExpand"] = "TRUE";
  CProjectView& view = Open();
  EXPECT_TRUE(view.Tree()->isExpanded(Model().index(0, 0)));
  EXPECT_FALSE(view.Tree()->isExpanded(Find("Group")));
  // Group stayed closed, so its level was not loaded and Sub A has no node to find.
  EXPECT_FALSE(Find("Sub A").isValid());
}

TEST_F(ProjectTreeTest, TreePositionOrderWithoutIdSortAndTheMoveButtons) {
  options_["IDSortTree"] = "false";
  CProjectView& view = Open();
  const QModelIndex subA = Find("Sub A");
  view.Tree()->expand(subA);
  // The same three requirements as in the ID-sorted tree, now by position: Nine, One, Ten instead
  // of A10, A9, a1.
  EXPECT_EQ(Texts(subA), (QStringList{"A9 Nine", "a1 One", "A10 Ten"}));
  EXPECT_TRUE(view.ToolButton(kTreeMoveUpButton)->isEnabled());
  EXPECT_TRUE(view.ToolButton(kTreeMoveDownButton)->isEnabled());
  // Option group 11 rebuilds with the new texts.
  session_.OptionMap["ShowIDTree"] = "false";
  Send(hint::kOptionsChanged, 11);
  EXPECT_FALSE(Find("A9 Nine").isValid());
  EXPECT_EQ(Texts(Find("Group")), QStringList{"Sub A"});
}

// The shared dialogs' updates, sent to the project tree as the main window sends them.
class TreeUpdates : public DialogHost {
 public:
  explicit TreeUpdates(CProjectView& view) : view_(view) {}
  // Calls the view directly, with no broadcast to other windows. The hint lives on the stack, so
  // it is valid just for the length of this call.
  void UpdateAllViews(int kind, int32_t handle) override {
    CDorvaneHint hint;
    hint.SetValue(handle);
    view_.OnUpdateSheet(kind, &hint);
  }
  int32_t GetAdjacentListItem(int32_t, bool) override { return 0; }

 private:
  // Not owned: the view must outlive this host.
  CProjectView& view_;
};

TEST_F(ProjectTreeTest, AReplaceWhoseSaveIsRefusedLeavesTheTreeShowingTheStoredName) {
  {
    // Group under version control, not checked out: every save below it is refused.
    storage::Database db(project_, storage::Database::OpenMode::Existing);
    // Written straight to the file before Open, with the block closing this connection first, so
    // the project is loaded with the package already under control.
    db.prepare("update t_package set IsControlled = 1, VCStatus = 0 where Name = 'Group'").run();
  }
  CProjectView& view = Open();
  const int32_t ten = Handle({"Group", "Sub A", "Ten"});
  // Sub A starts closed, so Ten has no node yet; this update loads the way to it. The assertion
  // after it makes sure that the old name is on show before the replace runs.
  Send(hint::kElementChanged, ten);
  ASSERT_EQ(Model().IndexOf(ten).data().toString(), "A10 Ten");
  TreeUpdates host(view);
  ReplaceWalker walker(*data_, host, {.find = "Ten", .replacement = "Tenth", .summaries = true, .details = false,
                                      .packageNames = false},
                       [] { return std::string(); });
  // Ten is the one match, and its save is refused: it must be reported as not saved, and nothing
  // as saved.
  const ReplaceOutcome outcome = walker.Run();
  ASSERT_EQ(outcome.notSaved.size(), 1u);
  EXPECT_TRUE(outcome.saved.empty());
  // Any later refresh of the node reads the shared object again.
  Send(hint::kRefreshElement, ten);
  EXPECT_EQ(Model().IndexOf(ten).data().toString(), "A10 Ten");
}

TEST_F(ProjectTreeTest, ShowingAnElementOfAnUnloadedLevelInsertsOneNode) {
  CProjectView& view = Open();
  const int32_t ten = Handle({"Group", "Sub A", "Ten"});
  ASSERT_FALSE(Model().IsMapped(ten));
  // Opening Sub A to show Ten loads the whole level, Ten included. Adding a node for Ten on top of
  // that would show it twice, which the list of texts below would reveal.
  Send(hint::kElementChanged, ten);
  const QModelIndex subA = Find("Sub A");
  EXPECT_TRUE(view.Tree()->isExpanded(subA));
  EXPECT_EQ(Texts(subA), (QStringList{"A10 Ten", "A9 Nine", "a1 One"})) << "one node each, not two";
  // The lookup by handle and the search by text must arrive at the same node.
  EXPECT_EQ(Model().IndexOf(ten), Find("A10 Ten"));
}

TEST_F(ProjectTreeTest, SelectionLoadsThePathAndTheFrameCommandsSelect) {
  CProjectView& view = Open();
  const int32_t child = Handle({"Group", "Sub A", "Nine", "Child"});
  // Neither Nine nor Child has a node at this point, since Sub A is closed. The selection has to
  // load both levels on the way down.
  Send(hint::kSelectElement, child);
  EXPECT_EQ(view.GetSelectedElementID(), child);
  EXPECT_EQ(view.Tree()->currentIndex().data().toString(), "A9-1 Child");
  const int32_t req = Handle({"Package 2", "Requirement 3"});
  // For this kind the hint's value is the frame command, and the handle travels as the parameter
  // beside it; the selection kinds around it carry the handle as the value.
  Send(hint::kFrameCommand, hint::kLocateInProjectTree, req);
  EXPECT_EQ(view.GetSelectedElementID(), req);
  const int32_t req5 = Handle({"Package 3", "Requirement 5"});
  Send(hint::kSelectFromOutside, req5);
  EXPECT_EQ(view.GetSelectedElementID(), req5);
  Send(hint::kSelectElement, 0x02FFFFFF);
  EXPECT_EQ(view.GetSelectedElementID(), req5) << "an unknown handle changes nothing";
}

TEST_F(ProjectTreeTest, DeletingAPackageDropsItsSubtreeAndALaterSelectionLoadsItAnew) {
  CProjectView& view = Open();
  const int32_t child = Handle({"Group", "Sub A", "Nine", "Child"});
  const int32_t group = Handle({"Group"});
  const int32_t subA = Handle({"Group", "Sub A"});
  Send(hint::kSelectElement, child);
  ASSERT_TRUE(Model().IsMapped(child));
  // Taken after the selection has loaded the path, so the count includes the levels of Sub A and
  // Nine.
  const size_t before = Model().MappedCount();
  Send(hint::kElementDeleted, group);
  EXPECT_FALSE(Model().IsMapped(group));
  EXPECT_FALSE(Model().IsMapped(subA));
  EXPECT_FALSE(Model().IsMapped(child));
  // Six handles go with one deletion: Group, Sub A, Ten, Nine, One and Child. A handle left in the
  // map would still lead to a node that is no longer in the tree.
  EXPECT_EQ(Model().MappedCount(), before - 6);
  EXPECT_EQ(view.GetSelectedElementID(), Model().HandleOf(Model().index(0, 0))) << "the node above";
  // The element still exists in the project: selecting it loads the path again.
  Send(hint::kSelectElement, child);
  EXPECT_FALSE(Model().IsMapped(group)) << "Group was deleted from the tree, its parent is loaded";
  // The root itself removed: nothing above it to select.
  Send(hint::kElementDeleted, Model().HandleOf(Model().index(0, 0)));
  EXPECT_EQ(Model().rowCount(), 0);
  // With no node left the selected handle is 0, not that of the removed root.
  EXPECT_EQ(view.GetSelectedElementID(), 0);
}

TEST_F(ProjectTreeTest, ImportsAndOptionsRebuildAndFontsApply) {
  CProjectView& view = Open();
  // The opened level serves as the marker in this test: a rebuild closes Sub A again and its
  // requirements lose their nodes, while an update without a rebuild leaves "A10 Ten" to be found.
  view.Tree()->expand(Find("Sub A"));
  ASSERT_TRUE(Find("A10 Ten").isValid());
  Send(hint::kRowsImported, 0);
  EXPECT_FALSE(Find("A10 Ten").isValid()) << "a rebuild leaves Sub A closed";
  EXPECT_TRUE(Find("Sub A").isValid());
  for (int group : {12, 19}) {
    // Opened anew in each pass, as the rebuild before it closed the level. The index is looked up
    // again too, since a rebuild replaces the nodes that an earlier index pointed to.
    view.Tree()->expand(Find("Sub A"));
    Send(hint::kOptionsChanged, group);
    EXPECT_FALSE(Find("A10 Ten").isValid()) << group;
  }
  view.Tree()->expand(Find("Sub A"));
  Send(hint::kOptionsChanged, 13);
  EXPECT_TRUE(Find("A10 Ten").isValid()) << "other groups rebuild nothing";
  session_.OptionMap["FontTree"] = "DejaVu Sans";
  session_.OptionMap["FontTreeSize"] = "13";
  // The font must change on the existing tree: the new size applies, and the level opened above is
  // still there.
  Send(hint::kOptionsChanged, kOptionGroupFonts);
  EXPECT_EQ(view.Tree()->font().pointSize(), 13);
  EXPECT_TRUE(Find("A10 Ten").isValid());
}

TEST_F(ProjectTreeTest, SelectionColoursReloadOnlyForGroup17) {
  CProjectView& view = Open();
  EXPECT_FALSE(view.Tree()->HasCustomColors());
  // The option holds a decimal number, here "255". Red is in the low byte, so it must come out as
  // QColor(255, 0, 0); read in the usual RRGGBB order it would be blue.
  session_.OptionMap["SelectedBackColor"] = std::to_string(0x0000FF);  // red in the low byte
  // The option has changed already, but an update for another group must not pick it up.
  Send(hint::kOptionsChanged, 18);
  EXPECT_FALSE(view.Tree()->HasCustomColors());
  Send(hint::kOptionsChanged, kOptionGroupSelectionColors);
  EXPECT_TRUE(view.Tree()->HasCustomColors());
  // Inactive is the palette group Qt uses for windows without the keyboard focus, so the selection
  // keeps its colour there too.
  EXPECT_EQ(view.Tree()->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(255, 0, 0));
  session_.OptionMap["SelectedBackColor"] = "";
  Send(hint::kOptionsChanged, kOptionGroupSelectionColors);
  EXPECT_FALSE(view.Tree()->HasCustomColors());
}

TEST_F(ProjectTreeTest, ExpandAllLoadsEveryLevelBelowTheSelection) {
  CProjectView& view = Open();
  // Attached before anything is expanded, so it checks the model's signals while the levels load
  // and aborts the test at the first inconsistent one.
  QAbstractItemModelTester tester(&Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  view.Tree()->setCurrentIndex(Find("Group"));
  view.ToolButton(kExpandAll)->trigger();
  const QModelIndex nine = Find("A9 Nine");
  ASSERT_TRUE(nine.isValid());
  EXPECT_TRUE(view.Tree()->isExpanded(nine));
  EXPECT_EQ(Texts(nine), QStringList{"A9-1 Child"});
  view.Tree()->setCurrentIndex(Find("Group"));
  view.ToolButton(kCollapseAll)->trigger();
  EXPECT_FALSE(view.Tree()->isExpanded(Find("Sub A")));
  EXPECT_FALSE(view.Tree()->isExpanded(Find("Group")));
}

TEST_F(ProjectTreeTest, ARefreshMovesTheNodeOrDropsItWhenTheNewParentIsNotLoaded) {
  CProjectView& view = Open();
  // The test keeps handles and asks for the index each time it needs one: the moves below shift
  // rows, while the handle of an element stays the same.
  const int32_t subA = Handle({"Group", "Sub A"});
  const int32_t package1 = Handle({"Package 1"});
  const int32_t ten = Handle({"Group", "Sub A", "Ten"});
  const int32_t nine = Handle({"Group", "Sub A", "Nine"});
  const int32_t child = Handle({"Group", "Sub A", "Nine", "Child"});
  view.Tree()->expand(Model().IndexOf(subA));
  view.Tree()->expand(Model().IndexOf(nine));
  ASSERT_TRUE(Model().IsMapped(child));
  // The first move depends on this: Package 1 must still be unloaded, or Nine would be moved to
  // its level instead of leaving the tree.
  ASSERT_FALSE(Model().IsLoaded(Model().IndexOf(package1)));

  // Into a package whose level is not loaded: the node and its subtree leave the tree; the
  // level shows it once when it opens.
  auto requirement = data_->GetElementByTLAID(nine).As<tessaly::_Requirement>();
  // Move changes the project alone; the tree follows with the update sent after it.
  ASSERT_TRUE(requirement->Move(package1));
  Send(hint::kRefreshElement, nine);
  EXPECT_FALSE(Model().IsMapped(nine));
  EXPECT_FALSE(Model().IsMapped(child));
  EXPECT_EQ(Texts(Model().IndexOf(subA)), (QStringList{"A10 Ten", "a1 One"}));
  view.Tree()->expand(Model().IndexOf(package1));
  // Nine appears once, read with the level when it opened, and sorts first because 'A' comes
  // before 'R'.
  EXPECT_EQ(Texts(Model().IndexOf(package1)),
            (QStringList{"A9 Nine", "REQ00001 Requirement 1", "REQ00002 Requirement 2"}));

  // Into a loaded package: the node moves, sorted into place, with its state.
  requirement = data_->GetElementByTLAID(ten).As<tessaly::_Requirement>();
  ASSERT_TRUE(requirement->Move(package1));
  // This kind also makes the tree look up the element's parent anew, so Ten follows its move to
  // Package 1 although that is no trash.
  Send(hint::kElementTrashed, ten);
  EXPECT_EQ(Model().IndexOf(ten).parent(), Model().IndexOf(package1));
  EXPECT_EQ(Texts(Model().IndexOf(package1)),
            (QStringList{"A10 Ten", "A9 Nine", "REQ00001 Requirement 1", "REQ00002 Requirement 2"}));
  EXPECT_EQ(Texts(Model().IndexOf(subA)), QStringList{"a1 One"});

  // A renamed element is read anew and sorted again.
  requirement->put_Name("Tenth");
  // The requirement is still Ten from the move above. The new name has to be stored first; the
  // refresh then rebuilds the text with the ID in front, "A10 Tenth".
  ASSERT_TRUE(requirement->UpdateWithRelation(false));
  Send(hint::kRefreshElement, ten);
  EXPECT_EQ(Model().IndexOf(ten).data().toString(), "A10 Tenth");
  Send(hint::kRefreshElement, 0x02FFFFFF);  // not loaded: ignored
  // The tester checks the model as soon as it is constructed, so this line alone verifies the
  // parents and rows that the moves left behind.
  QAbstractItemModelTester tester(&Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
}

TEST_F(ProjectTreeTest, LockMarksAreReadOnceAfterThePause) {
  {
    // The lock rows name their element by its GUID, selected from t_object by name, and are in the
    // file before the project opens.
    storage::Database db(project_, storage::Database::OpenMode::Existing);
    db.prepare("insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") select 'someone-else', "
               "'Element', tl_guid, '2024-03-15 10:00:00' from t_object where Name = 'Ten'")
        .run();
    // Without user security the login user's id is empty.
    db.prepare("insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") select '', "
               "'Element', tl_guid, '2024-03-15 10:00:00' from t_object where Name = 'Nine'")
        .run();
  }
  Open();
  data_->m_bRequireLock = true;
  // The tree made by Open was built before the lock setting was turned on. The command puts a new
  // tree in its place, so view_ has to be fetched again; the former pointer belongs to the
  // replaced tab.
  registry_.commands.Run(32898, *frame_);
  view_ = dynamic_cast<CProjectView*>(frame_->GetLeftView()->CurrentTree());
  ASSERT_NE(view_, nullptr);
  const int32_t ten = Handle({"Group", "Sub A", "Ten"});
  EXPECT_TRUE(view_->IsLockMarkRefreshPending()) << "the rebuild asks for the marks";
  EXPECT_EQ(view_->Tree()->ItemMark(ten), 0) << "nothing is read before the pause";
  // Two more reasons to read the marks arrive within the pause; the read must still be waiting
  // after them.
  Send(hint::kElementTrashed, ten);
  Send(hint::kFrameCommand, hint::kLoginUserChanged);
  EXPECT_TRUE(view_->IsLockMarkRefreshPending());
  // The pause is kLockMarkDelayMs, 800 ms, and 3000 ms leaves room for a slow machine. The macro
  // keeps the event loop running while it waits; a plain sleep would keep the timer from firing.
  QTRY_VERIFY_WITH_TIMEOUT(!view_->IsLockMarkRefreshPending(), 3000);
  // Marks are asked for by handle, not by index, so Ten and Nine can be checked without expanding
  // Sub A in this test.
  EXPECT_EQ(view_->Tree()->ItemMark(ten), kMarkOtherUser);
  EXPECT_EQ(view_->Tree()->ItemMark(Handle({"Group", "Sub A", "Nine"})), kMarkLoginUser);
}

TEST_F(ProjectTreeTest, TheProjectTreeCommandOpensAProjectTab) {
  Open();
  ASSERT_EQ(frame_->GetLeftView()->PageCount(), 1);
  EXPECT_EQ(frame_->GetLeftView()->Sheets().At(0)->GetTitle(), "Project");
  // The debug line is written once for each tree set up, so its count tells a new tree from a
  // reused one: one after Open, two after the command, with the page count staying at one.
  EXPECT_EQ(debug_.Containing("CProjectView::OnInitDialog START").size(), 1u);
  // Run again, the command puts a new tree in place of the tab of the same title.
  registry_.commands.Run(32898, *frame_);
  EXPECT_EQ(frame_->GetLeftView()->PageCount(), 1);
  EXPECT_EQ(debug_.Containing("CProjectView::OnInitDialog START").size(), 2u);
  EXPECT_TRUE(debug_.Has("CProjectView::OnInitDialog END\n"));
  view_ = dynamic_cast<CProjectView*>(frame_->GetLeftView()->CurrentTree());
  ASSERT_NE(view_, nullptr);
  // The pane answers with the selection of its current tree, which is the root in a newly built
  // one.
  EXPECT_EQ(frame_->GetLeftView()->GetSelectedElement(), Model().HandleOf(Model().index(0, 0)));
  EXPECT_TRUE(view_->IsCommandEnabled(kSearchTree));
  // IsCommandEnabled answers true for kSearchTree alone. The Expand All button is enabled by other
  // means, so false here does not mean that the button is off.
  EXPECT_FALSE(view_->IsCommandEnabled(kExpandAll));
}

}  // namespace
}  // namespace dorvane
