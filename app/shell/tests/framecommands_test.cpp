// The menu commands on the real main window offscreen, over a fixture project, with the
// windows they open made by recording factories.
#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "fakepages.h"
#include "modeltool/storage/fixture.h"
#include "projectharness.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/pastecontroller.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "ui/menu/commandmenu.h"

namespace dorvane::frame_commands_test {
namespace {

namespace storage = valdo::modeltool::storage;
using dorvane::testing::FakeList;
using dorvane::testing::FakeTree;

// A provider that keeps what the frame told it; `log` outlives it.
struct ProviderLog {
  // The three vectors grow together, one entry for each provider destroyed, so the same index in
  // all of them describes the same provider.
  std::vector<int32_t> targets;
  std::vector<bool> ignorePackageSettings;
  std::vector<std::string> categories;
};

// Holds the last value of each setting and writes them out in its destructor, so the log shows the
// final state of a provider, in the order in which providers are destroyed.
class RecordingProvider : public ListProvider {
 public:
  RecordingProvider(ProviderLog& log, std::string kind) : log_(log), kind_(std::move(kind)) {}
  ~RecordingProvider() override {
    log_.targets.push_back(target_);
    log_.ignorePackageSettings.push_back(ignore_);
    log_.categories.push_back(category_);
  }
  void SetTarget(int32_t element) override { target_ = element; }
  int32_t GetTargetId() const override { return target_; }
  // The mask drops the top byte of the handle and leaves the number below it: 0x06000001 becomes
  // "Target 1".
  std::string GetTabName() const override { return "Target " + std::to_string(target_ & 0xFFFFFF); }
  // The %s is filled with the tab name, giving for example "Requirements of Target 1".
  // GetAllDataTitle has no such place, as it is used when there is no target.
  std::string GetTitle() const override { return kind_ + " of %s"; }
  std::string GetAllDataTitle() const override { return kind_ + " (All Data)"; }
  void SetIgnorePackageSettings(bool ignore) override { ignore_ = ignore; }
  void SetCategoryName(const std::string& name) override { category_ = name; }

 private:
  ProviderLog& log_;
  std::string kind_;
  int32_t target_ = 0;
  bool ignore_ = false;
  // Differs from the empty string on purpose, so the log tells a provider whose category was never
  // set from one that was given an empty category.
  std::string category_ = "(none)";
};

// Notes the direction the dialog has at the time of each Find, which shows whether the command set
// it before calling the list.
class FindableList : public FakeList {
 public:
  explicit FindableList(std::vector<int>* directions) : FakeList(3), directions_(directions) {}
  void Find(ListFindDialog& dialog) override { directions_->push_back(dialog.GetDirection()); }

 private:
  std::vector<int>* directions_;
};

// Stands in for the user: Run returns the scripted answer at once, false for a cancel. The
// direction persists between calls, so a kept dialog would show a stale one if a command forgot to
// set it.
class ScriptedFind : public ListFindDialog {
 public:
  explicit ScriptedFind(bool ok) : ok_(ok) {}
  bool Run(QWidget*) override { return ok_; }
  void SetDirection(int d) override { direction_ = d; }
  int GetDirection() const override { return direction_; }

 private:
  bool ok_;
  int direction_ = 0;
};

// Writes its calls into one shared log in the order they come, so a test compares the whole
// sequence and sees a missing, extra or misplaced step. Handles are logged without their top byte.
class RecordingRequirementDialog : public RequirementDialog {
 public:
  explicit RecordingRequirementDialog(std::vector<std::string>& log) : log_(log) {}
  bool SetRequirement(int32_t e) override {
    log_.push_back("requirement " + std::to_string(e & 0xFFFFFF));
    return true;
  }
  void SetParentTLAID(int32_t p) override { log_.push_back("parent " + std::to_string(p & 0xFFFFFF)); }
  int GetParentLockMessage() override { return 0; }
  std::string GetParentLockText(int) override { return {}; }
  void SetActivePage(int page) override { log_.push_back("page " + std::to_string(page)); }
  bool SelectElement(int32_t e) override {
    log_.push_back("element " + std::to_string(e & 0xFFFFFF));
    return true;
  }
  int Exec() override {
    log_.push_back("exec");
    return 1;
  }

 private:
  std::vector<std::string>& log_;
};

// The project tree's part here: a selection, and Search Tree enabled.
class SearchableTree : public FakeTree {
 public:
  bool IsCommandEnabled(uint32_t id) override { return id == 32828; }
};

// SetUp makes a project file and a frame with recording factories but opens nothing, so a test can
// look at the commands without a project first. Open then loads the project and leaves the focus
// in the tree, where Select decides what the commands act on.
class FrameCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("commands") / "commands.qtlx").string();
    fixture_ = storage::BuildFixture(
        path_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    // Works on the same session that the frame gets below, so options changed through session_ are
    // seen by both.
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    CommandFactories& f = registry_.factories;
    // Just these two kinds get a provider. Commands for the other lists stay greyed, which the
    // menu test checks and the member list test changes by registering one more.
    for (auto [kind, name] : {std::pair{ListKind::ChildRequirement, "Requirements"}, std::pair{ListKind::ChildChange, "Changes"}})
      f.listProviders[kind] = [this, name = std::string(name)](CMainFrame&) {
        return std::make_unique<RecordingProvider>(providers_, name);
      };
    // The provider is not kept: it is destroyed with the parameter, so its log entry is written as
    // soon as the list window is made.
    f.listWindow = [](CMainFrame&, std::unique_ptr<ListProvider>, QWidget*) { return std::make_unique<FakeList>(2); };
    f.attributeTree = [this](CMainFrame&, const AttributeTreeLayers& layers) {
      layers_.push_back(layers);
      return std::make_unique<FakeTree>();
    };
    // Takes the next scripted answer and counts the dialogs made. A test that causes more dialogs
    // than it has answers for gets an exception from at().
    f.findDialog = [this](CMainFrame&) { return std::make_unique<ScriptedFind>(findAnswers_.at(findsMade_++)); };
    // The mode is logged when the dialog is made, so it comes before anything the dialog itself
    // logs. An empty log therefore means that no dialog was created.
    f.requirementDialog = [this](CMainFrame&, int mode) {
      dialogLog_.push_back("mode " + std::to_string(mode));
      return std::make_unique<RecordingRequirementDialog>(dialogLog_);
    };
    CMainFrame::Services s;
    s.session = &session_;
    s.data = data_.get();
    s.registry = &registry_;
    s.programFolder = PROGRAM_FOLDER;
    s.publishWindow = false;
    frame_ = std::make_unique<CMainFrame>(std::move(s));
  }
  // The frame points to the data, so it goes first. Doing it here also matters for the logs: they
  // are declared after frame_ and would otherwise be destroyed before it, while what the frame
  // still owns may refer to them.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  // The options are set once the project is open and let a delete run without a question. Messages
  // from the opening are dropped, so that boxes_ holds just what the test itself causes.
  void Open() {
    ASSERT_TRUE(frame_->OpenProject(path_, false)) << boxes_.Texts().size();
    session_.OptionMap["CanDelete"] = "true";
    session_.OptionMap["NotDeleteRequirement"] = "false";
    session_.OptionMap["ConfirmDelete"] = "false";
    boxes_.Clear();
    auto tree = std::make_unique<SearchableTree>();
    // Taken before the move, since the sheet in the left pane owns the tree from then on.
    tree_ = tree.get();
    frame_->GetLeftView()->AddSheet(std::make_unique<SheetProperty>("Project", "", std::move(tree), kTreePage));
    frame_->show();
    frame_->activateWindow();
    // The window must be active before setFocus can make the tree the active pane, and the
    // commands take their target from the active pane.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    tree_->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frame_->GetActivePaneKind(), kTreePane);
  }
  // Turns a position in the fixture into the row's ID in the file and that into the handle the
  // program works with. It asks the manager, so the project must be open.
  int32_t Req(int index) {
    return data_->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement,
                                                  static_cast<int32_t>(fixture_.requirementIds.at(index)));
  }
  int32_t Pkg(int index) {
    return data_->m_pManager->GetElementTLAIDByTLID(tessaly::TypePackage,
                                                  static_cast<int32_t>(fixture_.packageIds.at(index)));
  }
  // Changes the selection without telling the frame. States asked for afterwards see it, but the
  // actions behind the shortcut keys need a kSelectElement update as well.
  void Select(int32_t element) { tree_->selected_ = element; }
  bool On(uint32_t id) { return frame_->StateOfCommand(id).enabled; }
  // Refreshes the popup before reading it, so the answer is what a user would see on opening the
  // menu now and not a state left from earlier.
  bool MenuItemOn(const char* menu, uint32_t id) {
    valdo::ui::CommandMenu* popup = frame_->MainMenu()->SubMenu(QString::fromUtf8(menu));
    popup->RefreshStates();
    return popup->IsEnabled(id);
  }
  // Reads the project file itself, so it shows what was saved and not what is in memory. The
  // result ends with a line break when the row exists and is empty when it is gone.
  std::string PackageOf(int index) {
    return testing::Sqlite(path_, "select Package_ID from t_object where Object_ID = " +
                                      std::to_string(fixture_.requirementIds.at(index)));
  }
  std::vector<std::string> LeftTabs() {
    std::vector<std::string> out;
    for (int i = 0; i < frame_->GetLeftView()->Sheets().Count(); ++i)
      out.push_back(frame_->GetLeftView()->Sheets().At(i)->GetTitle());
    return out;
  }

  // Declared first, so it is set up before the other members and goes after them.
  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::string path_;
  storage::FixtureProject fixture_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  // Owned by its sheet in the left pane; null until Open has run.
  FakeTree* tree_ = nullptr;
  ProviderLog providers_;
  std::vector<AttributeTreeLayers> layers_;
  // One answer for each find dialog a test expects, used up in order by the index findsMade_.
  std::vector<bool> findAnswers_;
  int findsMade_ = 0;
  std::vector<std::string> dialogLog_;
};

TEST_F(FrameCommands, TheMenusFollowTheProjectAndTheSelection) {
  EXPECT_TRUE(MenuItemOn("&File", 57601));
  EXPECT_FALSE(MenuItemOn("&File", 32820));
  EXPECT_FALSE(MenuItemOn("&Edit", 32780));
  EXPECT_FALSE(MenuItemOn("&List", 32789));
  Open();
  EXPECT_TRUE(MenuItemOn("&File", 32820));
  EXPECT_FALSE(MenuItemOn("&Edit", 32780)) << "nothing selected";
  Select(Req(0));
  EXPECT_TRUE(MenuItemOn("&Edit", 32780));
  EXPECT_TRUE(MenuItemOn("&Edit", 57634));
  EXPECT_FALSE(MenuItemOn("&Edit", 57637)) << "nothing copied";
  EXPECT_TRUE(MenuItemOn("&Requirement", 32806));
  EXPECT_TRUE(MenuItemOn("&Requirement", 32802));
  EXPECT_FALSE(MenuItemOn("&Requirement", 32801)) << "not approved";
  EXPECT_TRUE(MenuItemOn("&List", 32789));
  EXPECT_TRUE(MenuItemOn("&List", 32790));
  EXPECT_FALSE(MenuItemOn("&List", 32793)) << "no provider registered for the to-do list";
  EXPECT_FALSE(MenuItemOn("&Matrix", 32798)) << "no matrix window registered";
  EXPECT_FALSE(MenuItemOn("&Requirement", 32807));
  // The facts of the selected requirement are read once, not at every refresh.
  const int reads = frame_->RequirementFactReads();
  frame_->UpdateCommandStates();
  MenuItemOn("&Edit", 32780);
  MenuItemOn("&Requirement", 32805);
  EXPECT_EQ(frame_->RequirementFactReads(), reads);
  // A new selection must cost exactly one further read: none would leave the facts of the old
  // requirement in use.
  Select(Req(1));
  MenuItemOn("&Edit", 32780);
  EXPECT_EQ(frame_->RequirementFactReads(), reads + 1);

  // The keys follow a new selection: Ctrl+C copies a requirement, not a package.
  Select(Pkg(0));
  // The update is what refreshes the action, and with it the shortcut, when no menu is opened.
  // Without it Ctrl+C would still follow the requirement selected before.
  frame_->UpdateAllViews(hint::kSelectElement, static_cast<int64_t>(Pkg(0)));
  EXPECT_FALSE(frame_->CommandAction(57634)->isEnabled());
  Select(Req(1));
  frame_->UpdateAllViews(hint::kSelectElement, static_cast<int64_t>(Req(1)));
  ASSERT_TRUE(frame_->CommandAction(57634)->isEnabled());
  QTest::keyClick(tree_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(frame_->m_nClipboardElement, Req(1));
  EXPECT_EQ(frame_->m_nClipboardMode, kClipboardCopy);
}

TEST_F(FrameCommands, DeleteMovesIntoTheTrashOrRemovesTheRow) {
  Open();
  // With the trash in use the row stays and merely changes its package, so PackageOf gives the
  // trash package. Without it the row is removed and PackageOf is empty.
  session_.OptionMap["UseTrash"] = "true";
  Select(Req(0));
  frame_->RunCommand(32780);
  ASSERT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  EXPECT_EQ(PackageOf(0), std::to_string(data_->m_pTrashPackage->GetPackageTLID()) + "\n");
  ASSERT_FALSE(tree_->received.empty());
  EXPECT_EQ(tree_->received.back().kind, hint::kElementTrashed);
  EXPECT_FALSE(On(32780)) << "a requirement in the trash cannot be deleted again";

  session_.OptionMap["UseTrash"] = "false";
  Select(Req(1));
  frame_->RunCommand(32780);
  EXPECT_EQ(PackageOf(1), "");
  // The views get a different hint for a real delete than for a move to the trash, and its value
  // is the handle of the element that no longer exists.
  EXPECT_EQ(tree_->received.back().kind, hint::kElementDeleted);
  EXPECT_EQ(tree_->received.back().value, Req(1));
}

TEST_F(FrameCommands, PasteStaysAfterACopyAndGoesAfterACutsPaste) {
  Open();
  Select(Req(0));
  frame_->RunCommand(57634);
  Select(Pkg(1));
  ASSERT_TRUE(On(57637));
  frame_->RunCommand(57637);
  EXPECT_TRUE(On(57637));
  // The original and one pasted copy make 2. The pattern leaves the start of the name open and
  // matches just its end.
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_object where Name like '% - Requirement 1'"), "2\n");

  // From a list page the copy goes under the root package.
  auto list = std::make_unique<FakeList>(1);
  FakeList* page = list.get();
  frame_->ShowListPage(std::make_unique<SheetProperty>("List", "", std::move(list), kListPage));
  // Moving the focus makes the main view the active pane, so the package still selected in the
  // tree no longer counts as the target of the paste.
  page->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(frame_->GetActivePaneKind(), kMainViewPane);
  frame_->RunCommand(57637);
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_object where Name like '% - Requirement 1' and Package_ID = " +
                                       std::to_string(fixture_.rootPackageId)),
            "1\n");
  // Back to the tree, or the selections below would not be what the cut and the paste act on.
  tree_->setFocus();
  QApplication::processEvents();

  Select(Req(0));
  frame_->RunCommand(57635);
  Select(Pkg(1));
  frame_->RunCommand(57637);
  // A cut can be pasted once: the paste moves the row itself into the second package, and the
  // clipboard is then spent.
  EXPECT_FALSE(On(57637));
  EXPECT_EQ(PackageOf(0), std::to_string(fixture_.packageIds[1]) + "\n");
}

TEST_F(FrameCommands, ListPagesTakeTheProvidersTitlesAndReplaceTheirTwin) {
  Open();
  // Without a target: no tab name and the all-data title.
  ASSERT_TRUE(ShowList(*frame_, MakeListProvider(*frame_, ListKind::ChildChange)));
  CDorvaneView* view = frame_->GetMainView();
  ASSERT_EQ(view->PageCount(), 1);
  EXPECT_EQ(view->Sheets().At(0)->GetTitle(), "Changes (All Data)");
  // Cut like the other tab texts: the title has 18 characters, of which the first 14, "Changes
  // (All D", are kept before the dots.
  EXPECT_EQ(view->Sheets().At(0)->GetTabTitle(), "Changes (All D...");

  Select(Pkg(0));
  frame_->RunCommand(32789);
  // Runs the command a second time on purpose: two pages would be 3 in all with the Changes page,
  // but the twin is replaced and the count stays at 2.
  frame_->RunCommand(32789);
  ASSERT_EQ(view->PageCount(), 2) << "the same list for the same target replaces its page";
  const std::string title = "Requirements of Target " + std::to_string(Pkg(0) & 0xFFFFFF);
  EXPECT_EQ(view->Sheets().At(1)->GetTitle(), title);
  // Ctrl+Shift+R: the same list with the project-wide columns.
  QTest::keyClick(frame_.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->PageCount(), 2);
  // Index 0 is the Changes list, 1 and 2 are the two runs of the command, and 3 is the list from
  // the keys. That last one alone is told to ignore the package's settings.
  ASSERT_EQ(providers_.targets.size(), 4u);
  EXPECT_EQ(providers_.targets[3], Pkg(0));
  EXPECT_EQ(providers_.ignorePackageSettings, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(providers_.categories[1], "") << "a package without its own category limits nothing";
  // The list without a target never had its category set, whereas the package list at index 1 was
  // given an empty one.
  EXPECT_EQ(providers_.categories[0], "(none)");

  // Given texts are taken as they are.
  const std::string tab = "Mine", text = "My list";
  ShowList(*frame_, MakeListProvider(*frame_, ListKind::ChildChange), &tab, &text);
  // Tab text and title are joined with nothing between them, here to "MineMy list", so a caller
  // who wants a space has to supply it.
  EXPECT_EQ(view->Sheets().At(view->Sheets().Current())->GetTitle(), "Mine" + text);

  // The member tree's selection: no tab name, the first member in the title.
  registry_.factories.listProviders[ListKind::MemberRequirements] = [this](CMainFrame&) {
    return std::make_unique<RecordingProvider>(providers_, "Members");
  };
  Select(0x06000001);
  tree_->setFocus();
  QApplication::processEvents();
  // With several members selected the title names just the first, alice.
  frame_->m_aSelectedMemberNames = {"alice", "bob"};
  ASSERT_TRUE(On(32847));
  frame_->RunCommand(32847);
  SheetProperty* members = view->Sheets().At(view->Sheets().Current());
  EXPECT_EQ(members->GetTitle(), "Req assigned to alice");
  EXPECT_EQ(members->GetTabTitle(), "Req assigned t...");
}

TEST_F(FrameCommands, SavedCustomTreesNeedSevenFields) {
  Open();
  // The fields in order are the name, the two attributes, the two sort settings and the two flags
  // for showing empty groups. The second definition stops after two fields.
  session_.OptionMap["CustomTree0"] = "By owner,219,180,1,0,1,0,";
  session_.OptionMap["CustomTree1"] = "By risk,3,";
  frame_->RunCommand(30000);
  ASSERT_EQ(layers_.size(), 1u);
  const AttributeTreeLayers& l = layers_[0];
  EXPECT_EQ((std::vector<int>{l.firstAttribute, l.secondAttribute, l.firstSort, l.secondSort}),
            (std::vector<int>{219, 180, 1, 0}));
  EXPECT_TRUE(l.firstShowEmpty);
  EXPECT_FALSE(l.secondShowEmpty);
  EXPECT_EQ(LeftTabs(), (std::vector<std::string>{"Project", "By owner"}));
  // The command ID minus 30000 is the number in the option's name: 30001 finds the short
  // CustomTree1 and 30002 finds nothing. Both end in the same message, before a tree or a tab is
  // made.
  frame_->RunCommand(30001);
  frame_->RunCommand(30002);  // no definition at all
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>(2, "Setting error. Cannot display."));
  EXPECT_EQ(layers_.size(), 1u);
  EXPECT_EQ(LeftTabs().size(), 2u);

  // The built-in attribute trees: by type on one layer, by version then status.
  frame_->RunCommand(32897);
  frame_->RunCommand(32901);
  ASSERT_EQ(layers_.size(), 3u);
  // A second attribute of 0 means that the tree has a single layer.
  EXPECT_EQ((std::vector<int>{layers_[1].firstAttribute, layers_[1].secondAttribute}), (std::vector<int>{218, 0}));
  EXPECT_EQ((std::vector<int>{layers_[2].firstAttribute, layers_[2].secondAttribute}), (std::vector<int>{217, 180}));
  EXPECT_TRUE(layers_[2].secondShowEmpty);
  EXPECT_EQ(LeftTabs(), (std::vector<std::string>{"Project", "By owner", "by Type", "by Status"}));
}

TEST_F(FrameCommands, ACancelledFirstFindLeavesFindNextOff) {
  Open();
  std::vector<int> directions;
  frame_->ShowListPage(std::make_unique<SheetProperty>("List", "", std::make_unique<FindableList>(&directions), kListPage));
  // The first dialog is cancelled and the second accepted.
  findAnswers_ = {false, true};
  ASSERT_TRUE(On(32827));
  frame_->RunCommand(32827);
  // A cancelled dialog must not be kept: Find Next and Find Previous would otherwise run with
  // conditions that nobody confirmed.
  EXPECT_FALSE(On(32895));
  EXPECT_FALSE(On(32896));
  EXPECT_TRUE(directions.empty());
  frame_->RunCommand(32827);
  EXPECT_TRUE(On(32895));
  frame_->RunCommand(32896);
  frame_->RunCommand(32895);
  // The accepted Find searches at once with direction 0, then 32896 sets 1 and 32895 sets 0 again.
  // The last 0 shows that the direction is set on each call and not left over.
  EXPECT_EQ(directions, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(findsMade_, 2) << "the kept dialog serves Find Next and Find Previous";
}

TEST_F(FrameCommands, NewChangeOnlyForAnApprovedRequirementThatIsNoChange) {
  Open();
  Select(Req(0));
  registry_.commands.Run(32801, *frame_);  // whatever the menu showed
  // The command refuses by itself, without relying on the greyed menu. Even the mode is absent
  // from the log, so the check comes before the dialog is made.
  EXPECT_TRUE(dialogLog_.empty());
  data_->GetElementByTLAID(Req(0)).As<tessaly::_Requirement>()->put_IsApproved(true);
  // The facts of the selected requirement are kept until something changes, so the approval set
  // above needs this update before the command is enabled.
  frame_->UpdateAllViews(hint::kRefreshElement, static_cast<int64_t>(Req(0)));
  ASSERT_TRUE(On(32801));
  frame_->RunCommand(32801);
  // A new change opens in mode 1 and gets the selected requirement as its parent. Editing, further
  // down, uses mode 0 and loads the requirement itself.
  EXPECT_EQ(dialogLog_, (std::vector<std::string>{"mode 1", "parent " + std::to_string(Req(0) & 0xFFFFFF), "exec"}));
  dialogLog_.clear();
  frame_->RunCommand(32806);
  EXPECT_EQ(dialogLog_, (std::vector<std::string>{"mode 0", "requirement " + std::to_string(Req(0) & 0xFFFFFF), "exec"}));
}

TEST_F(FrameCommands, AnApprovalThatCannotLoadShowsErrorAndNoDialog) {
  Open();
  Select(Pkg(0));
  // Should the dialog come up anyway, it is closed so the test ends.
  QTimer guard;
  int closed = 0;
  // A modal dialog runs an event loop of its own, in which this timer still fires; that is how the
  // test can get out of a dialog that blocks the call below.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++closed;
      modal->close();
    }
  });
  guard.start(200);
  registry_.commands.Run(32805, *frame_);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"ERROR"});
  EXPECT_EQ(closed, 0);
}

// Each command that opens another part's window calls its factory with the settings of the
// command; without the factory it is greyed.
struct FactoryCase {
  // The command's ID, which also becomes the name of the test instance.
  uint32_t command;
  std::string call;     // what the recording factory saw
  std::string leftTab;  // the tree page it added, if any
};

class FactoryCommands : public FrameCommands, public ::testing::WithParamInterface<FactoryCase> {
 protected:
  // Called after the frame exists and after a first look at the command's state, so the factories
  // must be looked up when a state is asked for and not copied when the frame is built.
  void Record() {
    CommandFactories& f = registry_.factories;
    // The lambdas below capture this helper by value, because they are called after Record has
    // returned.
    auto tree = [this](std::string call) {
      calls_.push_back(std::move(call));
      return std::make_unique<FakeTree>();
    };
    f.memberTree = [=](CMainFrame&) { return tree("member"); };
    f.categoryTree = [=](CMainFrame&) { return tree("category"); };
    f.relationshipTree = [=](CMainFrame&, int mode) { return tree("relationship " + std::to_string(mode)); };
    // Answers as if the user had confirmed a tree named Mine, which is the title the new tab is
    // expected to have.
    f.customTreeDialog = [this](CMainFrame&) {
      calls_.push_back("custom dialog");
      return std::optional<CustomTreeChoice>(CustomTreeChoice{"Mine", {219, 0, 0, 0, false, false}});
    };
    f.attributeTree = [=](CMainFrame&, const AttributeTreeLayers& l) {
      return tree("attribute " + std::to_string(l.firstAttribute));
    };
    f.matrixWindow = [this](CMainFrame&, int kind) { calls_.push_back("matrix " + std::to_string(kind)); };
    f.documentOutput = [this](CMainFrame&, int mode, int32_t package) {
      calls_.push_back("document " + std::to_string(mode) + (package ? " package" : " none"));
    };
    f.listExchange = [this](CMainFrame&, ListExchange mode) {
      calls_.push_back("exchange " + std::to_string(static_cast<int>(mode)));
    };
    // Compares with the expected handle and logs a word, as handles are not known when the table
    // of cases is written.
    f.relationshipMap = [this](CMainFrame&, int32_t r) {
      calls_.push_back(std::string("map ") + (r == Req(0) ? "selected" : "other"));
    };
    f.searchTreeList = [this](CMainFrame&, int32_t item) -> std::unique_ptr<ListProvider> {
      calls_.push_back(std::string("search ") + (item == Pkg(0) ? "tree item" : "other"));
      return std::make_unique<RecordingProvider>(providers_, "Found");
    };
  }
  std::vector<std::string> calls_;
};

TEST_P(FactoryCommands, CallTheirFactory) {
  const FactoryCase& c = GetParam();
  Open();
  // A package as tree item; the list page of the main view for the export commands.
  Select(Pkg(0));
  frame_->ShowListPage(std::make_unique<SheetProperty>("List", "", std::make_unique<FakeList>(1), kListPage));
  // The list page was opened last, so the tree has to be made the active pane again for the
  // selected package to be the target.
  frame_->GetLeftView()->SelectTab(0);
  tree_->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(On(c.command)) << "greyed without its factory";
  Record();
  // The map needs a requirement as its starting point, while the other commands work with the
  // package selected above.
  if (c.command == 32810) Select(Req(0));
  ASSERT_TRUE(On(c.command));
  frame_->RunCommand(c.command);
  ASSERT_FALSE(calls_.empty());
  // Looks at the first call alone, since a command may go on to a second factory, as a confirmed
  // custom tree does when it is built.
  EXPECT_EQ(calls_.front(), c.call);
  if (!c.leftTab.empty()) {
    EXPECT_EQ(LeftTabs().back(), c.leftTab);
  }
}

// Commands that share a factory differ in the argument they pass: 32982 and 32983 both make a
// relationship tree, with 1 and 0. An empty last field skips the tab check.
const FactoryCase kFactoryCases[] = {
    {32899, "member", "Members"},
    {32973, "category", "by Category"},
    {32982, "relationship 1", "Dest. Reqs."},
    {32983, "relationship 0", "Src. Reqs."},
    {32900, "custom dialog", "Mine"},
    {32948, "matrix -1", ""},
    {32876, "matrix 0", ""},
    {32798, "matrix 1", ""},
    {32799, "matrix 2", ""},
    {32907, "matrix 3", ""},
    {32905, "document 0 package", ""},
    {32775, "document 1 package", ""},
    {32774, "exchange 0", ""},
    {32776, "exchange 1", ""},
    {32829, "exchange 2", ""},
    {32810, "map selected", ""},
    {32828, "search tree item", ""},
};

// Names each instance by its command ID, so an ID may appear just once in the table: the test
// library rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Commands, FactoryCommands, ::testing::ValuesIn(kFactoryCases),
                         [](const auto& info) { return std::to_string(info.param.command); });

TEST_F(FrameCommands, CheckedRequirementCommandsGoToTheListWindowAndToggleButtonsFlipTheirOptions) {
  Open();
  struct CommandList : FakeList {
    // Returning true reports the command as handled by the window.
    bool OnCommand(uint32_t id) override {
      ids.push_back(id);
      return true;
    }
    std::vector<uint32_t> ids;
  };
  auto list = std::make_unique<CommandList>();
  CommandList* window = list.get();
  frame_->ShowListPage(std::make_unique<SheetProperty>("List", "", std::move(list), kListPage));
  for (uint32_t id : {32951u, 32975u, 32952u}) frame_->RunCommand(id);
  EXPECT_EQ(window->ids, (std::vector<uint32_t>{32951, 32975, 32952}));

  // A value that is neither true nor false counts as on, so the first toggle writes "false" and
  // the next one "true".
  session_.OptionMap["ListToolButton"] = "whatever";
  EXPECT_TRUE(frame_->StateOfCommand(32947).checked);
  frame_->RunCommand(32947);
  EXPECT_EQ(session_.Option("ListToolButton"), "false");
  EXPECT_FALSE(frame_->StateOfCommand(32947).checked);
  frame_->RunCommand(32947);
  EXPECT_EQ(session_.Option("ListToolButton"), "true");
  // Off is recognised in capitals too, and the toggle writes the lower-case form back.
  session_.OptionMap["TreeToolButton"] = "FALSE";
  frame_->RunCommand(32946);
  EXPECT_EQ(session_.Option("TreeToolButton"), "true");

  // The class library's toolbar and status-bar toggles, checked while shown.
  EXPECT_TRUE(frame_->StateOfCommand(59392).checked);
  frame_->RunCommand(59392);
  EXPECT_FALSE(frame_->StateOfCommand(59392).checked);
  frame_->RunCommand(59393);
  EXPECT_FALSE(frame_->StateOfCommand(59393).checked);
  EXPECT_TRUE(frame_->statusBar()->isHidden());
}

TEST(CustomTreeDefinition, SevenFieldsEachFollowedByAComma) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"A,1,2,3,4,5,6,", true}, {"A,1,2,3,4,5,6,rest", true}, {"A,1,2,3,4,5,6", false},
               {"A,1,2,3,4,5,6,7,", false}, {"", false}, {"A,", false}};
  // The seventh field needs its comma as well. Text after that is ignored, but another comma in it
  // makes an eighth field and the definition is refused.
  for (const Case& c : cases) EXPECT_EQ(ParseCustomTree(c.text).has_value(), c.valid) << c.text;
  // Read in order: an empty name, x, -2, the sort settings 3 and 4, then 0 and 9 as flags. Any
  // number other than 0 switches a flag on, so 9 gives true.
  std::optional<CustomTreeChoice> tree = ParseCustomTree(",x,-2,3,4,0,9,");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->name, "");
  EXPECT_EQ(tree->layers.firstAttribute, 0) << "a number that is none reads as 0";
  EXPECT_EQ(tree->layers.secondAttribute, -2);
  EXPECT_FALSE(tree->layers.firstShowEmpty);
  EXPECT_TRUE(tree->layers.secondShowEmpty);
}

// --- Change Requirement Category ------------------------------------------------------------

class CategoryChangeTest : public ::testing::Test {
 protected:
  // The options and the second category are written into the file before it is opened, because the
  // opening reads them. The hooks then record what the change shows, reports and sends to the
  // views.
  void Build(std::initializer_list<std::pair<const char*, const char*>> options) {
    path_ = (valdo::testsupport::NewFolder("category") / "category.qtlx").string();
    fixture_ = storage::BuildFixture(
        path_, {.packages = 1, .requirements = 2, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    // The first open gives the project its default category; a second one, "Other", with IDs
    // of its own.
    testing::StoreOptions(path_, options);
    testing::Sqlite(path_,
                    "insert into t_xref (XrefID, Name, Type, Visibility, Behavior, [Partition], Namespace) values "
                    "('{00000000-0000-0000-0000-0000000000AB}', 'Other', 'DorvaneCategory', 'Requirement', '3', "
                    "'001', 'O-')");
    // The new category has to be in the list of allowed values too, so the tag's definition is
    // changed along with the row inserted above.
    testing::Sqlite(path_, "update t_propertytypes set Notes = 'Type=Enum;' || char(13) || char(10) || "
                           "'Values=Requirement,Other;' where Property = 'RequirementCategory'");
    h_ = std::make_unique<testing::DataHarness>();
    ASSERT_TRUE(h_->data->Open(path_, false)) << (boxes_.Texts().empty() ? "" : boxes_.Texts().front());
    // The order matters as well: the project's default category comes first.
    ASSERT_EQ(h_->data->m_aCategoryNames, (std::vector<std::string>{"Requirement", "Other"}));
    parts_.message = [this](const std::string& t) { messages_.push_back(t); };
    parts_.updateAllViews = [this](int kind, int32_t handle) { updates_.emplace_back(kind, handle); };
    // With no answer set the current category is returned, as if the user had confirmed the dialog
    // without changing it.
    parts_.choose = [this](const std::string& current, const std::string& label) -> std::optional<std::string> {
      shown_.push_back(current + "|" + label);
      return answer_ ? *answer_ : current;
    };
  }
  void TearDown() override {
    // h_ is null when Build failed before it made the harness.
    if (h_) h_->data->CloseProject();
  }
  int32_t Req(int index) {
    return h_->data->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement,
                                                    static_cast<int32_t>(fixture_.requirementIds.at(index)));
  }
  // Reads the saved value from the file. A missing row gives an empty string, while a row with an
  // empty value gives a lone line break.
  std::string Tag(int index, const char* name) {
    return testing::Sqlite(path_, "select Value from t_objectproperties where Property = '" + std::string(name) +
                                      "' and Object_ID = " + std::to_string(fixture_.requirementIds.at(index)));
  }

  dorvane::testing::MessageBoxes boxes_;
  std::unique_ptr<testing::DataHarness> h_;
  std::string path_;
  storage::FixtureProject fixture_;
  CategoryChange parts_;
  std::optional<std::string> answer_;
  std::vector<std::string> messages_, shown_;
  std::vector<std::pair<int, int32_t>> updates_;
};

TEST_F(CategoryChangeTest, TheSameCategorySendsNothingANewOneIsSaved) {
  Build({{"AutoIDType", "1"}});
  const std::string id = Tag(0, "RequirementID");
  // answer_ is still unset, so the category chosen is the current one: the dialog was shown, but
  // nothing is saved and no view is refreshed.
  ChangeRequirementCategory(*h_->data, Req(0), parts_);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "Requirement|REQ00001 Requirement 1");
  EXPECT_TRUE(updates_.empty());
  answer_ = "Other";
  ChangeRequirementCategory(*h_->data, Req(0), parts_);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(updates_, (std::vector<std::pair<int, int32_t>>{{hint::kRefreshElement, Req(0)}}));
  EXPECT_EQ(Tag(0, "RequirementCategory"), "Other\n");
  EXPECT_EQ(Tag(0, "RequirementID"), id) << "the ID stays outside the scheme by category";
}

TEST_F(CategoryChangeTest, UnderIdsByCategoryTheSaveDrawsANewId) {
  Build({{"AutoIDType", "2"}});
  ASSERT_EQ(h_->data->GetAutoIDCounter()->get_AutoIDType(), tessaly::AutoIDByCategory);
  const std::string id = Tag(0, "RequirementID");
  answer_ = "Other";
  ChangeRequirementCategory(*h_->data, Req(0), parts_);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // Read again from the file, so the new ID is known to have been saved along with the category.
  const std::string now = Tag(0, "RequirementID");
  EXPECT_NE(now, id);
  // An empty value would read as a line break and would pass the comparison with the old ID, so it
  // is ruled out separately.
  EXPECT_NE(now, "\n") << "not left empty";
  EXPECT_NE(now.find("001"), std::string::npos) << now << ": the first of the new category's counter";
  EXPECT_EQ(updates_.size(), 1u);
}

TEST_F(CategoryChangeTest, AFailedSaveIsShownAndStillRefreshesTheViews) {
  Build({});
  // Done after the project is open: marking the package as controlled in the file makes the save
  // of its requirement fail.
  testing::Sqlite(path_, "update t_package set IsControlled = 1, VCStatus = 0 where Package_ID = " +
                             std::to_string(fixture_.packageIds[0]));
  answer_ = "Other";
  ChangeRequirementCategory(*h_->data, Req(0), parts_);
  ASSERT_EQ(messages_.size(), 1u);
  // rfind with position 0 tests the beginning alone, as the text in the brackets depends on the
  // error.
  EXPECT_EQ(messages_[0].rfind("Error occurred.(", 0), 0u) << messages_[0];
  // The refresh is sent despite the failure, exactly once, so that the views read the requirement
  // again.
  EXPECT_EQ(updates_, (std::vector<std::pair<int, int32_t>>{{hint::kRefreshElement, Req(0)}}));
}

}  // namespace
}  // namespace dorvane::frame_commands_test
