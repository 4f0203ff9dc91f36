// The tabbed editor over real project files: pages that record what the editor asks of them,
// the edit-state table, the page indices, tab changes, captions, the lock machine with its
// three-pane deferral, and what the host is told when a requirement is let go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTest>

#include "data/session.h"
#include "editor/request.h"
#include "editor/requirementview.h"
#include "editor/requirementdialog.h"
#include "shell/dorvanehint.h"
#include "editor/requestsheet.h"
#include "modeltool/element.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/types.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// A page that keeps the last value of each edit-state call and the order of its loads.
class RecordingPage : public CRequestSheet {
 public:
  // The log belongs to the fixture and all its pages share it, which makes the order of calls
  // across pages visible. It must outlive the pages.
  RecordingPage(const PageRow& row, EditorController& editor, QWidget* parent, std::vector<std::string>& log)
      : CRequestSheet(row.templateId, QString::fromUtf8(row.caption), editor, parent), log_(log) {}

  void SetReadOnly(bool v) override { readOnly = v; }
  void SetLockReadOnly(bool v) override { lockReadOnly = v; }
  void SetEntriesReadOnly(bool v) override {
    // The base class is called here too, unlike in the other two edit-state calls, which only
    // record.
    CRequestSheet::SetEntriesReadOnly(v);
    entriesReadOnly = v;
  }
  void InitData() override { log_.push_back("InitData " + windowTitle().toStdString()); }
  void InitDataAtSelect() override { log_.push_back("AtSelect " + windowTitle().toStdString()); }
  void SelectItem(int32_t tlaid) override { selected = tlaid; }
  void OnReloadLookups() override { log_.push_back("Reload " + windowTitle().toStdString()); }
  // A test that sets rename gets that name written to the requirement during a save, so the
  // project file shows whether the save went through. The page itself agrees to each save, so a
  // refusal comes from the editor.
  bool OnApply(bool) override {
    if (rename.empty()) return true;
    GetRequirement()->put_Name(rename);
    return true;
  }
  // Sets the base class's flag directly, as if the user had typed an entry and not stored it.
  void MarkEntryModified() { m_bEntryModified = true; }

  // -1 means not called yet. The tests expect 0 or 1, so a call the editor leaves out fails the
  // comparison instead of passing as false.
  int readOnly = -1, lockReadOnly = -1, entriesReadOnly = -1;
  int32_t selected = 0;
  std::string rename;

 private:
  std::vector<std::string>& log_;
};

// SetUp registers a recording page for each of these kinds and TearDown removes it again. Page()
// relies on this for its cast.
constexpr PageKind kAllKinds[] = {PageKind::Outline,    PageKind::Detail,        PageKind::Attribute,
                                  PageKind::Reference,  PageKind::File,          PageKind::Man,
                                  PageKind::Testitem,   PageKind::Comment,       PageKind::Reviewitem,
                                  PageKind::ChangeHistory, PageKind::Content,    PageKind::ContentML};

// A real editor runs over a real project file while its pages are recorders. The tests compare
// three sides: what the pages were told, what the host received through callbacks and signals, and
// what the file holds. The editor is made on first use, so options and registrations have to be
// set before the first call of Editor(), C() or Open().
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One history entry for each requirement gives GetRequirementByRevision(1) a revision to
    // return.
    path_ = NewFixture("editor", {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0,
                                  .historyPerRequirement = 1});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    for (PageKind kind : kAllKinds) {
      // The function keeps a pointer to this fixture, so it has to be unregistered before the
      // fixture ends.
      RegisterPageKind(kind, [this](const PageRow& row, EditorController& editor, QWidget* parent) {
        return new RecordingPage(row, editor, parent, log_);
      });
    }
    boxes_.Clear();
  }
  void TearDown() override {
    // The editor is destroyed while its project is still open, and before the page functions are
    // taken away.
    editor_.reset();
    for (PageKind kind : kAllKinds) RegisterPageKind(kind, nullptr);
    h_.data->CloseProject();
  }

  EditorContext Context() {
    EditorContext c;
    c.data = h_.data.get();
    c.session = &h_.session;
    // The callbacks read the fixture at the moment they are called, so a test can switch
    // threePane_ after the editor has been built.
    c.isThreePane = [this] { return threePane_; };
    c.cyclePaneFocus = [this](bool backwards) { cycled_.push_back(backwards); };
    c.updateAllViews = [this](int kind, int32_t value, int32_t) { views_.emplace_back(kind, value); };
    return c;
  }
  CRequest& Editor() {
    if (!editor_) {
      editor_ = std::make_unique<CRequest>(0, Context());
      QObject::connect(editor_.get(), &CRequest::updateSheet,
                       [this](int kind, int value) { sheets_.emplace_back(kind, value); });
      QObject::connect(editor_.get(), &CRequest::editorModified, [this](bool m) { modified_.push_back(m); });
      // The editor gets a size and is shown because tests send key presses to its pages.
      editor_->resize(600, 400);
      editor_->show();
    }
    return *editor_;
  }
  EditorController& C() { return Editor().Controller(); }
  // The cast is unchecked and holds because the kinds in kAllKinds all build recording pages.
  RecordingPage& Page(int i) { return *static_cast<RecordingPage*>(Editor().Page(i)); }
  // The order is read-only, lock read-only, entries read-only, taken from the first page. {1, 0,
  // 0}, for example, means that only the first of the three was set.
  std::vector<int> EditState() { return {Page(0).readOnly, Page(0).lockReadOnly, Page(0).entriesReadOnly}; }

  std::vector<com::ComPtr<_Requirement>> Requirements() { return AllRequirements(*h_.data); }
  // The lock is read from the file, where other users would see it. The result keeps the shell's
  // newline, so the tests search in it and don't compare the whole text.
  std::string Style(_Requirement& r) {
    return Sqlite(path_, "select Style from t_object where tl_guid = '" + r.get_GUID() + "'");
  }
  // Another user's lock, through a second repository object on the same file.
  void LockElsewhere(_Requirement& r) {
    namespace tool = valdo::modeltool;
    auto repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repository->OpenFile(path_));
    auto element = repository->GetElementByGuid(r.get_GUID());
    ASSERT_TRUE(element);
    element->put_Locked(true);
    repository->Exit();
  }
  // SetRequirement lets the previous requirement go, with its lock; InitData then loads the new
  // one, settles the lock and sets the edit state of the pages. The order matters.
  void Open(int32_t tlaid) {
    C().SetRequirement(tlaid, true);
    C().InitData(false);
  }

  std::string path_;
  DataHarness h_;
  // A question that a test has not given an answer for is answered with No.
  MessageBoxes boxes_{valdo::win::IDNO};
  DebugLines debug_;
  std::vector<std::string> log_;
  std::unique_ptr<CRequest> editor_;
  bool threePane_ = false;
  std::vector<bool> cycled_;
  std::vector<std::pair<int, int32_t>> views_;
  std::vector<std::pair<int, int32_t>> sheets_;
  std::vector<bool> modified_;
};

bool Logged(const DebugLines& lines, const std::string& text) { return !lines.Containing(text).empty(); }

// The numbers in the comments below are those the editor writes to the debug output as "InitData
// END n". They are visited out of order, and the switches set for one case are taken back before
// the next.
TEST_F(EditorTest, EditStateRowsFollowTheRequirementAndTheProject) {
  auto all = Requirements();
  // 1: a new requirement in a writable project, then in a read-only one.
  Open(0);
  EXPECT_EQ(EditState(), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(C().IsLockHeld());
  EXPECT_TRUE(Logged(debug_, "CRequest::InitData END 1"));
  // Only the flag of the open project is set; the file stays writable, so the later cases can take
  // locks again.
  h_.data->m_bReadOnly = true;
  Open(0);
  EXPECT_EQ(EditState(), (std::vector<int>{1, 1, 1}));
  // 4: a stored requirement of a read-only project: no lock attempt.
  Open(all[0]->get_TLAID());
  EXPECT_EQ(EditState(), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(C().IsLockHeld());
  EXPECT_TRUE(Logged(debug_, "CRequest::InitData END 4"));
  h_.data->m_bReadOnly = false;
  // 6: the lock taken, in the project file.
  Open(all[0]->get_TLAID());
  EXPECT_EQ(EditState(), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(C().IsLockHeld());
  EXPECT_NE(Style(*all[0]).find("Locked=true;"), std::string::npos);
  EXPECT_TRUE(Logged(debug_, "CRequest::InitData END 6"));
  // Let go: released.
  C().SetRequirement(all[1]->get_TLAID(), true);
  // SetRequirement alone is enough to release the lock; the next requirement has not been loaded
  // yet.
  EXPECT_EQ(Style(*all[0]).find("Locked=true;"), std::string::npos) << Style(*all[0]);
  // 7: another user holds the lock.
  LockElsewhere(*all[2]);
  Open(all[2]->get_TLAID());
  // Here only the first value is 1, while a read-only project sets all three.
  EXPECT_EQ(EditState(), (std::vector<int>{1, 0, 0}));
  EXPECT_FALSE(C().IsLockHeld());
  EXPECT_TRUE(Logged(debug_, "CRequest::InitData END 7"));
  // 5: view only: read-only, list entries editable, no lock.
  C().SetViewOnly(true);
  Open(all[3]->get_TLAID());
  EXPECT_EQ(EditState(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(Style(*all[3]).find("Locked=true;"), std::string::npos);
  // View only is switched off first, so the state that follows comes from the revision.
  C().SetViewOnly(false);
  // 2: a past revision.
  auto revision = all[3]->GetRequirementByRevision(1);
  ASSERT_TRUE(revision);
  // SetRevision takes the place of SetRequirement, but the load is still a separate step.
  C().SetRevision(revision);
  C().InitData(false);
  EXPECT_EQ(EditState(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(Editor().Tabs()->count(), 3) << "a revision shows the tabs of a new requirement";
  // 3: after a rollback only the requirement's own lock flag counts; the host hears a change.
  Open(all[3]->get_TLAID());
  modified_.clear();
  C().Rollback(1);
  // Rollback sets the state without a call of InitData here. The first value is worked out from
  // the requirement's own flag because the Open before may have left a lock on it.
  EXPECT_EQ(EditState(), (std::vector<int>{all[3]->get_IsLocked() ? 1 : 0, 0, 0}));
  ASSERT_FALSE(modified_.empty());
  EXPECT_TRUE(modified_.back());
  EXPECT_TRUE(Logged(debug_, "CRequest::InitData END 3"));
}

// A change hangs below the requirement it changes; one made by a script or an import has no
// relation from its source, and a finished one still counts.
TEST_F(EditorTest, ARequirementWithAChangeBelowItOpensReadOnlyWithoutALock) {
  for (bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finished" : "open");
    auto source = Requirements()[finished ? 0 : 1];
    // The change is created as a child of its source and no relation is added, so its place below
    // the source is all that marks the source as changed.
    com::ComPtr<com::IDispatch> added = source->GetChildList()->AddNew(tessaly::TypeRequirement);
    ASSERT_TRUE(added);
    auto change = added.As<_Requirement>();
    change->put_Name("Change");
    change->put_IsChange(true);
    change->put_IsFinished(finished);
    // The change has to be stored before the source is opened, or the load could miss it.
    ASSERT_TRUE(change->UpdateWithRelation(false)) << change->GetLastError();
    Open(source->get_TLAID());
    EXPECT_EQ(EditState(), (std::vector<int>{1, 1, 0}));
    EXPECT_FALSE(C().IsLockHeld());
    // The read-only state must come without a lock attempt that leaves a trace in the file.
    EXPECT_EQ(Style(*source).find("Locked=true;"), std::string::npos) << Style(*source);
  }
}

TEST_F(EditorTest, ARequirementRemovedUnderTheEditorOpensReadOnlyWith239) {
  auto r = Requirements()[1];
  // The row disappears behind the open project's back. The object fetched before still supplies
  // the id for opening it.
  Sqlite(path_, "delete from t_object where tl_guid = '" + r->get_GUID() + "'");
  Open(r->get_TLAID());
  EXPECT_EQ(EditState(), (std::vector<int>{1, 1, 1}));
  // The whole list is compared, so a second message for the same load would fail too.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{
                                "This requirement may be deleted. Please reload current project to show correctly."});
  EXPECT_FALSE(C().IsLoaded());
}

// The tabs shown already, set again (as every load of a requirement sets them), stay: they
// must end as tabs built anew end, on the first.
TEST_F(EditorTest, TheSameTabsAgainEndAsTabsBuiltAnew) {
  auto r = Requirements()[0];
  // The snapshot holds the text, data and missing icon of each tab, and which tab is current.
  auto shown = [&] {
    QTabBar* tabs = Editor().Tabs();
    std::vector<std::tuple<std::string, QVariant, bool>> all;
    for (int i = 0; i < tabs->count(); ++i)
      all.emplace_back(tabs->tabText(i).toStdString(), tabs->tabData(i), tabs->tabIcon(i).isNull());
    return std::make_pair(all, tabs->currentIndex());
  };
  std::pair<std::vector<std::tuple<std::string, QVariant, bool>>, int> built[2];
  // The bool serves as index: built[0] is the bar set again over its old tabs, built[1] the bar
  // filled from empty.
  for (const bool anew : {false, true}) {
    editor_.reset();
    Open(r->get_TLAID());
    // The last tab is made current, so ending on the first one must be the work of
    // AppendHiddenTabs.
    C().SelectSheet(4096);
    if (anew) {
      // Signals are blocked while the tabs are removed, or the editor would react to each change
      // of the current tab.
      const QSignalBlocker quiet(Editor().Tabs());
      while (Editor().Tabs()->count() > 0) Editor().Tabs()->removeTab(0);
    }
    C().AppendHiddenTabs(0);
    built[anew] = shown();
  }
  EXPECT_EQ(built[0], built[1]);
  // Guards against two equal but empty results.
  EXPECT_EQ(built[0].first.size(), 10u);
}

TEST_F(EditorTest, IndicesCountInTheNormalViewWhateverTheSet) {
  auto r = Requirements()[0];
  Open(0);
  EXPECT_EQ(Editor().Tabs()->count(), 3);
  Open(r->get_TLAID());
  EXPECT_EQ(Editor().Tabs()->count(), 10);
  C().SelectSheet(4096);
  // An index beyond the end selects the last of the ten tabs.
  EXPECT_EQ(Editor().Tabs()->currentIndex(), 9);
  EXPECT_EQ(Editor().Tabs()->tabText(9), "Update Log");
  // A package is no page's element: nothing changes.
  C().SelectSheet(1);
  EXPECT_FALSE(C().SelectElement(h_.data->GetRootPackage()->get_TLAID()));
  EXPECT_EQ(C().CurrentPage(), 1);
  // The id joins the element type with a number by a bitwise or. No such comment has to exist,
  // because the recording page just notes the id it is given.
  EXPECT_TRUE(C().SelectElement(tessaly::TypeComment | 77));
  EXPECT_EQ(Editor().Tabs()->tabText(Editor().Tabs()->currentIndex()), "Comments");
  EXPECT_EQ(Page(7).selected, tessaly::TypeComment | 77);

  // The view mode is changed between two editors, not under a running one.
  editor_.reset();
  h_.session.OptionMap["ViewMode2"] = "True";
  Open(0);
  EXPECT_EQ(Editor().Tabs()->count(), 2);
  EXPECT_EQ(Editor().Tabs()->tabText(0), "Description");
  Open(r->get_TLAID());
  C().SelectSheet(5);
  EXPECT_EQ(Editor().Tabs()->tabText(Editor().Tabs()->currentIndex()), "Members");
  // Index 5 of the normal view is page 4 here: this view has one tab fewer at the front, two
  // instead of three for a new requirement.
  EXPECT_EQ(C().CurrentPage(), 4);
}

TEST_F(EditorTest, AnUnsavedEntryKeepsTheTabWhenTheUserSaysNo) {
  // The tests write this kind of value as "true", "True" and "TRUE", and each spelling has to
  // switch the option on.
  h_.session.OptionMap["CheckSaveAtTabChange"] = "TRUE";
  Open(Requirements()[0]->get_TLAID());
  C().SelectSheet(2);
  Page(2).MarkEntryModified();
  // The bar moves before the editor can ask, so after a No it has to be set back. That is why both
  // the bar and the current page are checked.
  Editor().Tabs()->setCurrentIndex(4);
  EXPECT_EQ(Editor().Tabs()->currentIndex(), 2) << "a click";
  EXPECT_EQ(C().CurrentPage(), 2);
  QTest::keyClick(Editor().Page(2), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(C().CurrentPage(), 2) << "Ctrl+Tab";
  // Two attempts give exactly two questions; setting the tab back must not ask again.
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>(2, "All unsaved data will be lost! Are you sure?")));
  // Yes lets it go.
  boxes_.Answer("All unsaved", valdo::win::IDYES);
  Editor().Tabs()->setCurrentIndex(4);
  EXPECT_EQ(C().CurrentPage(), 4);
}

TEST_F(EditorTest, CtrlTabWrapsInTheWindowAndHandsTheFocusOnInThreePanes) {
  Open(0);
  C().SelectSheet(2);
  QTest::keyClick(Editor().Page(2), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(C().CurrentPage(), 0) << "three tabs of a new requirement";
  // Shift+Tab arrives in Qt as Key_Backtab. From the first tab, going backwards wraps to the last,
  // index 2.
  QTest::keyClick(Editor().Page(0), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(C().CurrentPage(), 2);
  threePane_ = true;
  QTest::keyClick(Editor().Page(2), Qt::Key_Tab, Qt::ControlModifier);
  // With three panes the page stays, although the same key wrapped to 0 before; the recorded false
  // means forwards.
  EXPECT_EQ(C().CurrentPage(), 2);
  EXPECT_EQ(cycled_, std::vector<bool>{false});
}

TEST_F(EditorTest, CaptionsShowTheCategoryOnlyWhenThereIsNotExactlyOne) {
  auto r = Requirements()[0];
  // The category names are replaced in memory to get a project with exactly one category.
  h_.data->m_aCategoryNames = {"Functional"};
  C().SetNewRequirementCategory(0);
  EXPECT_EQ(C().BuildCaption(false), "[New Functional]");
  Open(r->get_TLAID());
  // With a single category the name would tell nothing, so an existing requirement is shown
  // without the bracket.
  EXPECT_EQ(C().BuildCaption(false), r->GetRequirementID() + " - " + r->get_Name());
  h_.data->m_aCategoryNames = {"Functional", "Safety"};
  // The argument true adds the revision; the bracket appears because there are now two categories.
  EXPECT_EQ(C().BuildCaption(true), "[" + r->get_RequirementCategoryName() + "] " + r->GetRequirementID() + " - " +
                                        r->get_Name() + " Revision " + r->get_Revision());
}

TEST_F(EditorTest, ThreePanesDeferTheLockUntilThePaneIsEntered) {
  auto all = Requirements();
  threePane_ = true;
  Open(all[0]->get_TLAID());
  // An owed lock counts as held, so the pages stay editable although the file has no lock yet.
  // IsLockDeferred tells the two apart.
  EXPECT_TRUE(C().IsLockHeld());
  EXPECT_TRUE(C().IsLockDeferred());
  EXPECT_EQ(Style(*all[0]).find("Locked=true;"), std::string::npos) << "no lock in the project yet";
  EXPECT_EQ(EditState(), (std::vector<int>{0, 0, 0}));
  C().TakeDeferredLock();
  EXPECT_FALSE(C().IsLockDeferred());
  EXPECT_NE(Style(*all[0]).find("Locked=true;"), std::string::npos);

  // Owed, then refused when the pane is entered: the pages turn read-only.
  Open(all[1]->get_TLAID());
  EXPECT_EQ(EditState(), (std::vector<int>{0, 0, 0}));
  // The other user comes in between the load and the entering of the pane, which is the gap that
  // deferring opens.
  LockElsewhere(*all[1]);
  C().TakeDeferredLock();
  EXPECT_FALSE(C().IsLockHeld());
  // The pages were editable after the load, so the refusal has to reach them afterwards.
  EXPECT_EQ(Page(0).readOnly, 1);

  // With ExclusiveLockAtSelect the lock is taken at once.
  h_.session.OptionMap["ExclusiveLockAtSelect"] = "true";
  Open(all[2]->get_TLAID());
  EXPECT_FALSE(C().IsLockDeferred());
  EXPECT_NE(Style(*all[2]).find("Locked=true;"), std::string::npos);
}

TEST_F(EditorTest, AnOwedLockIsTakenBeforeASaveStoresAndARefusalStoresNothing) {
  auto all = Requirements();
  threePane_ = true;
  Open(all[0]->get_TLAID());
  // The recording page puts this name on the requirement when the save asks it to apply.
  Page(0).rename = "Stored under lock";
  ASSERT_TRUE(C().Update(false));
  EXPECT_FALSE(C().IsLockDeferred());
  // The name is matched by its end, so any text in front of it does not matter. The shell's
  // newline is part of the expected value.
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_object where Name like '%Stored under lock'"), "1\n");

  Open(all[1]->get_TLAID());
  LockElsewhere(*all[1]);
  Page(0).rename = "Stored without lock";
  EXPECT_FALSE(C().Update(false));
  // The save must stop before storing, so the name must not be in the file at all.
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_object where Name like '%Stored without lock'"), "0\n");
  EXPECT_EQ(Page(0).readOnly, 1);
}

TEST_F(EditorTest, LettingALoadedRequirementGoSendsOneRefreshAndForgetsUnsavedValues) {
  auto all = Requirements();
  const std::string stored = all[0]->get_Name();
  Open(all[0]->get_TLAID());
  // The value is set on the shared object without a store, like a field applied but not saved.
  all[0]->put_Name("typed, never saved");
  C().SetModified(true);
  C().SetRequirement(all[1]->get_TLAID(), true);
  // Exactly one pair is expected, carrying the id of the requirement let go and not that of the
  // new one.
  EXPECT_EQ(sheets_, (std::vector<std::pair<int, int32_t>>{{4, all[0]->get_TLAID()}}));
  EXPECT_EQ(all[0]->get_Name(), stored) << "the shared object read anew";

  // A revision view and a failed refresh send nothing.
  sheets_.clear();
  C().SetRevision(all[1]->GetRequirementByRevision(1));
  C().InitData(false);
  C().SetRequirement(all[2]->get_TLAID(), true);
  // The row is deleted between SetRequirement and InitData, so the load fails and the requirement
  // let go next was never loaded.
  Sqlite(path_, "delete from t_object where tl_guid = '" + all[2]->get_GUID() + "'");
  C().InitData(false);
  C().SetRequirement(0, true);
  EXPECT_TRUE(sheets_.empty());
}

TEST_F(EditorTest, PagesLoadInOrderAndTheCurrentOneOnShowing) {
  Open(Requirements()[0]->get_TLAID());
  // Ten pages load first and the current one gets its second step after them, so at least eleven
  // entries are needed before log_[10] can be read.
  ASSERT_GE(log_.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(log_.begin(), log_.begin() + 3),
            (std::vector<std::string>{"InitData Summary", "InitData Detail", "InitData Attributes"}));
  EXPECT_EQ(log_[10], "AtSelect Summary");
}

TEST_F(EditorTest, ParentChecksOfANewRequirement) {
  C().SetParentTLAID(0);
  EXPECT_EQ(C().GetParentLockMessage(), 0u);
  C().SetParentTLAID(Requirements()[0]->get_TLAID());
  EXPECT_EQ(C().GetParentLockMessage(), 0u);
  // An id of the comment type is neither a package nor a requirement, so it is refused as a
  // parent.
  C().SetParentTLAID(tessaly::TypeComment | 5);
  EXPECT_EQ(C().GetParentLockMessage(), 676u) << "no package or requirement may take children";
}

TEST_F(EditorTest, DeleteRemovesTheRequirementForGoodAndAnnouncesKindTwo) {
  auto r = Requirements()[1];
  const int32_t tlaid = r->get_TLAID();
  // The requirement is set but InitData is not called: deleting works without loading the pages.
  C().SetRequirement(tlaid, false);
  ASSERT_TRUE(C().DeleteRequirement());
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_object where tl_guid = '" + r->get_GUID() + "'"), "0\n");
  // The announcement goes through the host's callback in the context, not through the editor's
  // signal, and is sent once.
  EXPECT_EQ(views_, (std::vector<std::pair<int, int32_t>>{{2, tlaid}}));
}

TEST_F(EditorTest, ThePaneShowsWhatTheUpdatesAskAndTakesTheOwedLockWhenEntered) {
  auto r = Requirements()[2];
  threePane_ = true;
  // The pane makes its own editor from the context, so editor_ stays empty here. As a local object
  // it is gone before TearDown removes the page functions and closes the project.
  CRequirementView pane(Context(), nullptr);
  pane.resize(600, 400);
  pane.show();
  // Focus can be given to a page only in the active window, and the lock below depends on that
  // focus.
  QApplication::setActiveWindow(&pane);
  CDorvaneHint opened;
  opened.SetValue(hint::kProjectOpened);
  pane.OnUpdateSheet(hint::kFrameCommand, &opened);
  // The new requirement of the open took the focus; the user leaves the pane.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  CDorvaneHint show;
  show.SetValue(r->get_TLAID());
  // The parameter names the page to show; the check of CurrentPage below expects 1.
  show.SetParam(1);
  pane.OnUpdateSheet(hint::kShowInEditorPane, &show);
  EditorController& c = pane.Editor()->Controller();
  EXPECT_EQ(pane.GetRequirement(), r->get_TLAID());
  EXPECT_EQ(c.CurrentPage(), 1);
  EXPECT_TRUE(c.IsLockDeferred());
  EXPECT_EQ(Style(*r).find("Locked=true;"), std::string::npos);
  // Focus moving into the pane takes the owed lock; the events are processed before the file is
  // looked at.
  pane.Editor()->Page(1)->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(c.IsLockDeferred());
  EXPECT_NE(Style(*r).find("Locked=true;"), std::string::npos);

  // Entries from the loads are dropped first, so the count below holds the reloads of this one
  // hint.
  log_.clear();
  CDorvaneHint members;
  pane.OnUpdateSheet(hint::kMembersChanged, &members);
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& l) { return l.rfind("Reload ", 0) == 0; }),
            static_cast<long>(c.PageCount()))
      << "every page reloads its choice lists";

  CDorvaneHint newOne;
  newOne.SetValue(hint::kNewRequirement);
  pane.OnUpdateSheet(hint::kFrameCommand, &newOne);
  EXPECT_EQ(pane.GetRequirement(), 0);
  EXPECT_EQ(pane.Editor()->Tabs()->count(), 3);
  // Starting a new requirement lets the old one go, and its lock must leave the file too.
  EXPECT_EQ(Style(*r).find("Locked=true;"), std::string::npos) << "the lock let go with the requirement";
}

}  // namespace
}  // namespace dorvane::testing
