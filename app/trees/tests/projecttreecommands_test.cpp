// The project tree's menus, New rule, reordering, trash and user locks over a real project.
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "apptesting.h"
#include "fakepages.h"
#include "frametesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/pages/sheetproperty.h"
#include "shell/qtapartment.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"
#include "trees/projecttreecommands.h"
#include "trees/projectview.h"
#include "ui/menu/commandmenu.h"

namespace dorvane {
namespace {

namespace storage = valdo::modeltool::storage;
using N = TreeNodeFacts::Kind;

// The menu as "id" or "-" (separator) or "[popup: ids]", greyed ids marked with "~".
std::string Layout(valdo::ui::CommandMenu& menu) {
  // Builds one flat string, so a whole menu can be compared in a single EXPECT_EQ. Entries are
  // joined by one space, separators included.
  std::string out;
  for (int i = 0; i < menu.ItemCount(); ++i) {
    if (i) out += " ";
    if (menu.IsSeparator(i)) {
      out += "-";
    } else if (valdo::ui::CommandMenu* sub = menu.SubMenu(i)) {
      // A popup is rendered by recursion and labelled with its text. Whether the popup entry
      // itself is greyed is not recorded; greying shows on the ids inside it, as in "[New
      // Requirement: ~30030 ~30031]".
      out += "[" + menu.ItemText(i).toStdString() + ": " + Layout(*sub) + "]";
    } else {
      // IsEnabled is asked by command id, not by position, so the id has to be read first.
      const unsigned id = menu.ItemId(i);
      out += (menu.IsEnabled(id) ? "" : "~") + std::to_string(id);
    }
  }
  return out;
}

// Gives each test its own project on disk with a session, data object, command registry and frame
// around it. SetUp stops short of opening the project, so a test can still change options_ before
// it calls Open(). Checks then look at three places: the project file through Shell(), the view's
// model, and the hints recorded by a second tree page.
class ProjectTreeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Commands.qtlx").string();
    // The tests lean on these counts: the move test asserts three requirements, and the
    // relationship test needs at least one row in t_connector.
    built_ = storage::BuildFixture(project_, {.packages = 1, .requirements = 3, .tagsPerRequirement = 0,
                                              .relations = 1, .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterProjectTree(registry_);
    // The frame is built from the session, the data object and the registry, so it comes last,
    // after both registration calls have filled the registry.
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
  }
  void TearDown() override {
    // Reverse of SetUp: the frame was given a reference to *data_, so it goes before the data
    // object does.
    frame_.reset();
    data_.reset();
  }
  CProjectView& Open() {
    EXPECT_TRUE(frame_->OpenProject(project_, false));
    // The options are written over the session's after the project is open. A later change to
    // options_ has no effect; a test that is already running must write to session_.OptionMap
    // itself.
    for (const auto& [key, value] : options_) session_.OptionMap[key] = value;
    view_ = dynamic_cast<CProjectView*>(frame_->GetLeftView()->CurrentTree());
    if (!view_) throw std::runtime_error("no project tree page");
    auto other = std::make_unique<dorvane::testing::FakeTree>();
    // The raw pointer is taken before ownership moves into the sheet. It stays usable while the
    // frame keeps that page, and lets tests see which update hints reach a neighbouring tree.
    other_ = other.get();
    frame_->GetLeftView()->AddSheet(std::make_unique<SheetProperty>("Other", "", std::move(other), kTreePage));
    return *view_;
  }
  // Queries the project file from outside the data object, so a check sees what was really stored
  // and not what is held in memory.
  std::string Shell(const std::string& query) { return dorvane::testing::RunSqlite(project_, query); }
  valdo::com::ComPtr<tessaly::_Package> Package1() {
    return data_->GetRootPackage()->GetChildList()->GetAt(0).As<tessaly::_Package>();
  }
  std::vector<int32_t> Requirements() {
    std::vector<int32_t> out;
    auto list = Package1()->GetChildList();
    // Ids come out in child list order, and children that are not requirements are skipped because
    // the cast yields null for them.
    for (int32_t i = 0; i < list->Count(); ++i)
      if (auto r = list->GetAt(i).As<tessaly::_Requirement>()) out.push_back(r->get_TLAID());
    return out;
  }
  bool ChildlessTrash() { return data_->GetTrashPackage()->GetChildList()->Count() == 0; }
  // Needs no tree node: the facts and context are made up by the caller, and only the category
  // names come from the data object.
  std::string Menu(const TreeNodeFacts& facts, const TreeMenuContext& context) {
    valdo::ui::CommandMenu menu;
    ProjectTreeMenus::Build(menu, facts, context, *data_);
    return Layout(menu);
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::string project_;
  storage::FixtureProject built_;
  std::map<std::string, std::string> options_{{"IDSortTree", "false"}};
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  // Neither this pointer nor other_ owns anything. Both are null until Open() and point to pages
  // held by the frame.
  CProjectView* view_ = nullptr;
  dorvane::testing::FakeTree* other_ = nullptr;
};

TEST_F(ProjectTreeCommandsTest, PopupsAndTheirGraying) {
  Open();
  data_->m_aCategoryNames = {"Functional", "Quality"};
  // The second context sets both flags at once. Compared with the plain package row, 32977 appears
  // and 32821 and 32822 turn grey.
  const TreeMenuContext plain{}, lockAndSort{.sortByID = true, .requireLock = true};
  struct Row {
    const char* name;
    TreeNodeFacts facts;
    TreeMenuContext context;
    const char* layout;
  } rows[] = {
      {"package", {.kind = N::Package}, plain,
       "32846 32933 - 32836 [New Requirement: 30030 30031] - 32789 - 32915 32916 - 32821 32822 - 32848"},
      {"package, locks and ID sort", {.kind = N::Package}, lockAndSort,
       "32846 32977 32933 - 32836 [New Requirement: 30030 30031] - 32789 - 32915 32916 - ~32821 ~32822 - 32848"},
      {"trash package", {.kind = N::Package, .isTrashPackage = true}, plain, "32789 - 32874"},
      {"package in the trash", {.kind = N::Package, .inTrash = true}, plain, "32789 - 32874"},
      {"requirement in the trash", {.kind = N::Requirement, .inTrash = true}, plain, "32806"},
      {"requirement", {.kind = N::Requirement}, plain,
       "32806 32974 - 32836 [New Requirement: 30030 30031] 32801 - 32789 32843 32844 32810 - 32915 32916 - 32821 "
       "32822 - 32859 32780"},
      {"change item, three panes", {.kind = N::Requirement, .isChange = true}, {.threePane = true},
       "~32806 ~32974 - ~32836 [New Requirement: ~30030 ~30031] ~32801 - 32789 32843 32844 32810 - 32915 32916 - "
       "32821 32822 - 32859 32780"},
      {"not approved", {.kind = N::Requirement, .isApproved = false}, plain,
       "32806 32974 - 32836 [New Requirement: 30030 30031] ~32801 - 32789 32843 32844 32810 - 32915 32916 - 32821 "
       "32822 - 32859 32780"},
      {"read-only package", {.kind = N::Package}, {.readOnly = true},
       "32846 32933 - ~32836 [New Requirement: ~30030 ~30031] - 32789 - 32915 32916 - 32821 32822 - ~32848"},
      {"preset category", {.kind = N::Package, .presetCategory = "Quality"}, plain,
       "32846 32933 - 32836 30031 - 32789 - 32915 32916 - 32821 32822 - 32848"},
      {"preset none", {.kind = N::Package, .presetCategory = "#NonSpecify"}, plain,
       "32846 32933 - 32836 [New Requirement: 30030 30031] - 32789 - 32915 32916 - 32821 32822 - 32848"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name
  // tells which one failed.
  for (const Row& r : rows) EXPECT_EQ(Menu(r.facts, r.context), r.layout) << r.name;

  valdo::ui::CommandMenu menu;
  ProjectTreeMenus::Build(menu, {.kind = N::Package, .presetCategory = "Quality"}, plain, *data_);
  // The preset picks the command by its index in the category list: "Quality" has index 1, so the
  // popup gives way to the single id 30030 + 1 = 30031, with the category in its text.
  EXPECT_EQ(menu.Text(30031).toStdString(), "&New Quality...");
  EXPECT_EQ(menu.DefaultItem(), 32846u);

  // One category: the plain item stays and Change Category goes.
  data_->m_aCategoryNames = {"Functional"};
  EXPECT_EQ(Menu({.kind = N::Requirement}, plain),
            "32806 - 32836 32800 32801 - 32789 32843 32844 32810 - 32915 32916 - 32821 32822 - 32859 32780");
  // Sixteen categories: 15 New commands, and a preset of index 15 keeps 32800.
  data_->m_aCategoryNames.clear();
  // Names run from C0 to C15, so C15 has index 15, one past the fifteen New commands with indexes
  // 0 to 14.
  for (int i = 0; i < 16; ++i) data_->m_aCategoryNames.push_back("C" + std::to_string(i));
  valdo::ui::CommandMenu many;
  ProjectTreeMenus::Build(many, {.kind = N::Package}, plain, *data_);
  // Positions count separators too: 32846 is 0, 32933 is 1, the separator is 2, 32836 is 3 and the
  // popup is 4.
  EXPECT_EQ(many.SubMenu(4)->ItemCount(), 15);
  EXPECT_EQ(Menu({.kind = N::Package, .presetCategory = "C15"}, plain),
            "32846 32933 - 32836 32800 - 32789 - 32915 32916 - 32821 32822 - 32848");
}

TEST_F(ProjectTreeCommandsTest, NewRuleAndItsCache) {
  const TreeMenuContext shown{.trashShown = true}, hidden{};
  EXPECT_FALSE(ProjectTreeMenus::NewEnabled({.kind = N::Package}, {.readOnly = true}));
  EXPECT_FALSE(ProjectTreeMenus::NewEnabled({.kind = N::None}, hidden));
  // The same trashed requirement is allowed while the trash is hidden and refused once it is
  // shown, so the answer depends on the context as well as on the node.
  EXPECT_TRUE(ProjectTreeMenus::NewEnabled({.kind = N::Requirement, .inTrash = true}, hidden));
  EXPECT_FALSE(ProjectTreeMenus::NewEnabled({.kind = N::Requirement, .inTrash = true}, shown));
  EXPECT_FALSE(ProjectTreeMenus::NewEnabled({.kind = N::Requirement, .isChange = true}, shown));
  EXPECT_FALSE(ProjectTreeMenus::NewEnabled({.kind = N::Package, .isTrashPackage = true}, shown));
  EXPECT_TRUE(ProjectTreeMenus::NewEnabled({.kind = N::Package}, shown));

  NewEnableCache cache;
  cache.Put(7, true);
  EXPECT_EQ(cache.Get(7), true);
  EXPECT_FALSE(cache.Get(8));
  for (int kind : {1, 2, 4, 5, 256}) {
    // The entry is put back on every pass. Without this the first kind would empty the cache and
    // the later ones would pass without proving anything.
    cache.Put(7, true);
    cache.OnUpdate(kind);
    EXPECT_FALSE(cache.Get(7)) << kind;
  }
  cache.Put(7, false);
  // Kind 3 is not among the clearing kinds above, so the stored answer has to survive it.
  cache.OnUpdate(3);
  EXPECT_EQ(cache.Get(7), false);
}

TEST_F(ProjectTreeCommandsTest, MovingARequirementSwapsPositionsWithoutAHint) {
  CProjectView& view = Open();
  const std::vector<int32_t> before = Requirements();
  ASSERT_EQ(before.size(), 3u);
  // The command acts on the selected node, so the requirement is made reachable in the tree and
  // selected before any command is routed.
  ASSERT_TRUE(view.ExpandToElement(before[0]));
  ASSERT_TRUE(view.SelectElement(before[0]));
  const std::string positions = Shell("select Name, TPos from t_object where Object_Type = 'Requirement' order by Name;");
  view.RouteCommand(kMoveUp);
  EXPECT_EQ(Shell("select Name, TPos from t_object where Object_Type = 'Requirement' order by Name;"), positions)
      << "the first child stays";
  // Requirement 1 goes from position 1 to 2 and Requirement 2 from 2 to 1, while Requirement 3
  // keeps 3.
  view.RouteCommand(kMoveDown);
  EXPECT_EQ(Shell("select Name, TPos from t_object where Object_Type = 'Requirement' order by Name;"), 
            "REQ00001 - Requirement 1|2\nREQ00002 - Requirement 2|1\nREQ00003 - Requirement 3|3")
      << "the two positions swapped, from " << positions;
  EXPECT_TRUE(other_->received.empty()) << "no update hint";
  EXPECT_EQ(view.GetSelectedElementID(), before[0]);
  // With no hint sent, the view has to reorder its own model: the moved requirement is now in row
  // 1 and its former successor in row 0.
  const QModelIndex moved = view.Model().IndexOf(before[0]);
  EXPECT_EQ(moved.row(), 1);
  EXPECT_EQ(view.Model().HandleOf(moved.siblingAtRow(0)), before[1]);
}

TEST_F(ProjectTreeCommandsTest, EmptyTrashDeletesChildrenFirst) {
  // Set before Open(), which copies options_ into the session.
  options_["CanDelete"] = "true";
  options_["UseTrash"] = "true";
  CProjectView& view = Open();
  // Read before anything is trashed, so the ids of all three are still at hand for the later
  // checks.
  const std::vector<int32_t> reqs = Requirements();
  // Two of the three into the trash.
  for (int32_t r : {reqs[0], reqs[2]})
    ASSERT_TRUE(data_->GetElementByTLAID(r).As<tessaly::_Requirement>()->Delete(true));
  boxes_.Answer("Are you sure you want to delete item(s) in trash?", valdo::win::IDCANCEL);
  view.RouteCommand(kCmdEmptyTrash);
  EXPECT_EQ(boxes_.Texts().back(), "Are you sure you want to delete item(s) in trash?");
  // Trashed requirements keep their rows in t_object, so the count is still three after Cancel.
  EXPECT_EQ(Shell("select count(*) from t_object where Object_Type = 'Requirement';"), "3") << "Cancel";
  // Drops the hints recorded so far, so that the list below holds those of the second command
  // alone.
  other_->received.clear();
  view.RouteCommand(kCmdEmptyTrash);
  std::vector<int32_t> deleted;
  for (const auto& r : other_->received)
    if (r.kind == hint::kElementDeleted) deleted.push_back(r.value);
  // reqs[0] was trashed before reqs[2], so walking the trash backwards reports reqs[2] first.
  EXPECT_EQ(deleted, (std::vector<int32_t>{reqs[2], reqs[0]})) << "from the last to the first";
  EXPECT_EQ(Shell("select count(*) from t_object where Object_Type = 'Requirement';"), "1");
  EXPECT_TRUE(ChildlessTrash());
}

TEST_F(ProjectTreeCommandsTest, DeleteRelationshipAsksForTheOtherRequirement) {
  CProjectView& view = Open();
  const std::string count = "select count(*) from t_connector;";
  const std::string before = Shell(count);
  ASSERT_NE(before, "0");
  const std::string start = Shell(
      "select o.Name from t_connector c join t_object o on o.Object_ID = c.Start_Object_ID limit 1;");
  // Zero stands for not found and is caught by the assertion after the loop. The stored name is
  // compared by its ending, since it carries a prefix such as "REQ00001 - ".
  int32_t source = 0;
  for (int32_t r : Requirements())
    if (start.ends_with(data_->GetElementByTLAID(r).As<tessaly::_Requirement>()->get_Name())) source = r;
  ASSERT_NE(source, 0) << start;
  ASSERT_TRUE(view.ExpandToElement(source));
  ASSERT_TRUE(view.SelectElement(source));
  session_.OptionMap["CanDelete"] = "false";
  view.RouteCommand(kCmdDeleteRelationship);
  EXPECT_EQ(boxes_.Texts().back(), "Unable to delete item by project option settings.");
  session_.OptionMap["CanDelete"] = "true";
  session_.OptionMap["ConfirmDelete"] = "false";
  // Queued before the command because the command blocks in a modal dialog; the timer fires inside
  // that dialog's own event loop and accepts it.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
  other_->received.clear();
  view.RouteCommand(kCmdDeleteRelationship);
  EXPECT_EQ(Shell(count), std::to_string(std::stoi(before) - 1)) << ::testing::PrintToString(boxes_.Texts());
  ASSERT_FALSE(other_->received.empty());
  EXPECT_EQ(other_->received.back().kind, hint::kRelationDeleted);
  // The hint carries the id of the selected requirement, the one at the start of the relation.
  EXPECT_EQ(other_->received.back().value, source);
}

TEST_F(ProjectTreeCommandsTest, UserLockDialogAndWorkflow) {
  CSetUserLockDialog dialog;
  // The state is set before InitDialog, which turns it into button states: 2 preselects release, 0
  // preselects apply.
  dialog.SetLockState(2);
  dialog.InitDialog();
  EXPECT_TRUE(dialog.ReleaseButton()->isChecked());
  EXPECT_TRUE(dialog.IncludeChildren()->isChecked());
  dialog.IncludeChildren()->setChecked(false);
  // OnOK carries the widget states over to the two getters read below.
  dialog.OnOK();
  EXPECT_FALSE(dialog.GetApplyLock());
  EXPECT_FALSE(dialog.GetIncludeChildPackages());
  dialog.SetLockState(0);
  dialog.InitDialog();
  EXPECT_TRUE(dialog.ApplyButton()->isChecked());

  Open();
  std::vector<std::string> messages;
  std::vector<int> kinds;
  // Starts at -1 so that a dialog asked with status 0 can be told from one never asked.
  int asked = -1;
  UserLockSteps steps;
  steps.message = [&](const std::string& t) { messages.push_back(t); };
  steps.askLock = [&](int status) {
    asked = status;
    return std::optional<std::pair<bool, bool>>({true, true});
  };
  // Records the order of the broadcasts; the two element arguments are ignored.
  steps.broadcast = [&](int kind, int32_t, int32_t) { kinds.push_back(kind); };
  ApplyUserLock(*data_, Requirements()[0], steps);
  // A project without user security: the dialog is asked for status 0, kinds 20 and 21 go
  // around the library's call, whose refusal of the change (neither 0, 1 nor 2) shows 448.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(kinds, (std::vector<int>{20, 21}));
  EXPECT_EQ(messages, std::vector<std::string>{"An internal error"});
  kinds.clear();
  // An empty optional plays the part of Cancel, as opposed to a pair of choices.
  steps.askLock = [](int) { return std::optional<std::pair<bool, bool>>(); };
  ApplyUserLock(*data_, Requirements()[0], steps);
  EXPECT_TRUE(kinds.empty()) << "Cancel sends nothing";
}

}  // namespace
}  // namespace dorvane
