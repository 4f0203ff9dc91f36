// The Manage Baselines dialog offscreen over a real project: the list without the turnout
// baselines, the shared sort, New, Edit, Show Differences and Delete through their buttons,
// a read-only project, the name dialog's checks, restores that give back every table as it was
// baselined on a project file and on a server, and the main window's command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <map>

#include "apptesting.h"
#include "baselines/baselinedialog.h"
#include "baselines/baselineregistration.h"
#include "baselines/baselineresult.h"
#include "baselines/ziplibrary.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "data/dorvanedata.h"
#include "frametesting.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;

// Builds a project on disk, opens it through the data layer and shows the dialog over it. A test
// calls Open before Dialog, because the dialog context takes data_ as it is at that moment. The
// counters and pane_ record which callbacks the dialog used.
class BaselineDialog : public ::testing::Test {
 protected:
  void SetUp() override { Build((NewFolder("project") / "project.qtl").string(), {.packages = 1, .requirements = 3}); }
  // Kept apart from SetUp so that a derived fixture can choose another project and a larger
  // content.
  void Build(std::string project, const valdo::modeltool::storage::FixtureSpec& spec) {
    path_ = std::move(project);
    fixture_ = valdo::modeltool::storage::BuildFixture(path_, spec);
  }
  // Also serves to open the project again after a test has reset data_. An ASSERT in here ends
  // this helper alone; the calling test goes on.
  void Open() {
    data_ = std::make_unique<CDorvaneData>(session_);
    ASSERT_TRUE(data_->m_pManager->OpenProjectWithDialog(path_)) << data_->GetLastError();
    data_->m_bReadOnly = data_->m_pManager->GetIsReadOnly();
  }
  void TearDown() override {
    // The dialog goes first because its context points to data_ and session_.
    dialog_.reset();
    if (data_) data_->m_pManager->CloseProject(false);
    std::error_code serverProject;
    // Gives back the write permission that the read-only test takes away. path_ may be a server's
    // connection text instead of a file, so the overload with an error code is used and the
    // failure is dropped instead of thrown.
    fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add, serverProject);
  }
  // Each call replaces dialog_, which destroys the dialog before it; a reference from an earlier
  // call must not be used afterwards.
  CBaseline& Dialog() {
    BaselineDialogContext c;
    c.data = data_.get();
    c.session = &session_;
    c.projectString = path_;
    c.threePaneReset = [this] { ++resets_; };
    // Plays the part of the main window: it closes and reopens the project on the same data
    // object, then refreshes the list. It goes through dialog_, so it can run only after Dialog
    // has stored the pointer.
    c.reloadProject = [this] {
      ++reloads_;
      data_->m_pManager->CloseProject(false);
      ASSERT_TRUE(data_->m_pManager->OpenProjectWithDialog(path_)) << data_->GetLastError();
      dialog_->RefreshList();
    };
    c.setBaselinePaneText = [this](const std::string& text) { pane_ = text; };
    dialog_ = std::make_unique<CBaseline>(std::move(c), nullptr);
    dialog_->show();
    return *dialog_;
  }
  // Asks the database through the sqlite3 command-line program, a separate process that sees only
  // what has been committed. Columns are split by a bar and each row ends in a newline, hence
  // expectations such as "B1|1.0|first cut\n". It needs a project file, not a server.
  std::string Sql(const std::string& query) {
    fs::path out = NewFolder("sql") / "out.txt";
    win::ProcessOptions options;
    options.outputFile = out.string();
    auto r = win::RunProcess({"sqlite3", "-separator", "|", path_, query}, std::chrono::seconds(30), options);
    EXPECT_EQ(r.exitCode, 0) << ReadFile(out);
    return ReadFile(out);
  }
  // Looks through the boxes shown since the fixture was made, so a text from an earlier step of
  // the same test also counts.
  bool BoxShown(const std::string& text) const {
    std::vector<std::string> all = boxes_.Texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  static std::vector<std::string> Names(const CBaseline& d) {
    std::vector<std::string> names;
    for (int i = 0; i < d.List()->topLevelItemCount(); ++i)
      names.push_back(d.List()->topLevelItem(i)->text(0).toStdString());
    return names;
  }
  static void ClickHeader(CBaseline& d, int column) {
    QHeaderView* h = d.List()->header();
    // The middle of the column in viewport coordinates, so that the click lands on the section and
    // not on the edge where a drag would resize it.
    QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
  }
  // Selects by a real click in the middle of the row, so the dialog's own selection handling runs
  // and sets the buttons.
  static void Select(CBaseline& d, int row) {
    QTreeWidgetItem* item = d.List()->topLevelItem(row);
    QRect r = d.List()->visualItemRect(item);
    QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, {}, r.center());
  }
  static void Click(CBaseline& d, int id) {
    // A click on a disabled button is silently swallowed; without this check the test would go on
    // and fail at some later, misleading place.
    ASSERT_TRUE(d.Button(id)->isEnabled()) << id;
    QTest::mouseClick(d.Button(id), Qt::LeftButton);
  }
  // The name dialog typed into and confirmed with OK.
  static std::function<void(CBaseLineNew&)> Type(std::string name, std::string version, std::string note) {
    // Captures by value, because the function is stored in the dialog and runs after these
    // arguments are gone. The name and version are selected first so that typing replaces the
    // proposed text instead of adding to it.
    return [=](CBaseLineNew& n) {
      n.NameEdit()->selectAll();
      QTest::keyClicks(n.NameEdit(), QString::fromStdString(name));
      n.VersionEdit()->selectAll();
      QTest::keyClicks(n.VersionEdit(), QString::fromStdString(version));
      n.NoteBox()->SetText(QString::fromStdString(note));
      QTest::mouseClick(n.OkButton(), Qt::LeftButton);
    };
  }

  // Members are destroyed in reverse order, so the session outlives the data and the dialog that
  // refer to it.
  DorvaneSession session_;
  // Boxes are answered with Yes unless a test registers another answer for a text.
  dorvane::testing::MessageBoxes boxes_{win::IDYES};
  dorvane::testing::DebugLines debug_;
  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  std::unique_ptr<CDorvaneData> data_;
  std::unique_ptr<CBaseline> dialog_;
  int resets_ = 0;
  int reloads_ = 0;
  std::string pane_;
};

// One flag per column is shared by the dialogs: the first click sorts ascending, the next one
// descending, even when it falls on a new instance.
TEST_F(BaselineDialog, ListsWithoutTurnoutBaselinesAndSortsWithFlagsSharedByInstances) {
  Open();
  // Created out of order and differing in case, so that both the sort and its treatment of equal
  // letters show.
  for (const char* name : {"b", "A", "a"}) ASSERT_FALSE(data_->CreateBaseline(name, "1", "").empty());
  ASSERT_FALSE(data_->CreateBaseline(ResourceString(577), "", "").empty()) << "a turnout baseline";
  // The flags outlive a dialog, so a click made in an earlier test of this process would otherwise
  // reverse the expected order.
  BaselineSortFlags::ResetForTest();

  CBaseline& first = Dialog();
  EXPECT_EQ(first.List()->topLevelItemCount(), 3);
  // The last argument says whether turnout information exists, which decides the button that
  // returns to it.
  EXPECT_EQ(first.ButtonStates(), InitialBaselineButtons(false, true, !data_->GetTurnoutInfoGUID().empty()));
  EXPECT_TRUE(first.ButtonStates().newBaseline);
  EXPECT_FALSE(first.ButtonStates().diff);
  ClickHeader(first, 0);
  EXPECT_EQ(Names(first), (std::vector<std::string>{"A", "a", "b"}));

  CBaseline& second = Dialog();
  ClickHeader(second, 0);
  EXPECT_EQ(Names(second), (std::vector<std::string>{"b", "a", "A"})) << "the second instance continues";
  ClickHeader(second, 0);
  EXPECT_EQ(Names(second), (std::vector<std::string>{"A", "a", "b"}));
}

TEST_F(BaselineDialog, NewEditDifferencesAndDeleteThroughTheButtons) {
  Open();
  CBaseline& d = Dialog();
  std::string trash = data_->GetTrashPackage()->get_GUID();

  // Runs while the name dialog is open, so it has to be set before the button that opens that
  // dialog is clicked.
  d.m_onNameDialog = Type("B1", "1.0", "first cut");
  Click(d, CBaseline::kIdNew);
  ASSERT_EQ(Names(d), std::vector<std::string>{"B1"});
  EXPECT_EQ(resets_, 1) << "the three-pane reset runs before New";
  std::string docId = d.RecordOf(d.List()->topLevelItem(0))->GetGuid();
  EXPECT_EQ(Sql("select DocName, Version, Notes from t_document where DocID = '" + docId + "'"), "B1|1.0|first cut\n");
  std::string companions = Sql("select count(*) from t_document where ElementID = '" + trash + "' and Version = '" +
                               docId + "'");
  EXPECT_EQ(companions, "1\n") << "the trash package's companion row carries the main row's DocID";

  // Row buttons follow the selection.
  Select(d, 0);
  BaselineButtonStates selected = d.ButtonStates();
  EXPECT_TRUE(selected.diff && selected.restore && selected.remove && selected.edit);
  EXPECT_TRUE(selected.exportFile) << "the rows of a project file are reached on the file";

  // Edit Properties changing nothing, then Cancel: no question, the row written again.
  size_t boxes = boxes_.Shown().size();
  d.m_onNameDialog = [](CBaseLineNew& n) { QTest::mouseClick(n.CancelButton(), Qt::LeftButton); };
  Click(d, CBaseline::kIdEdit);
  EXPECT_EQ(boxes_.Shown().size(), boxes);
  EXPECT_EQ(Names(d), std::vector<std::string>{"B1"});

  // Edit Properties with new texts stores them.
  d.m_onNameDialog = Type("B1 final", "1.1", "reviewed\nby the board");
  Click(d, CBaseline::kIdEdit);
  // Column 1 of the list shows the version.
  EXPECT_EQ(d.List()->topLevelItem(0)->text(1).toStdString(), "1.1");
  // A note's lines end in CR LF, as every note of the project.
  EXPECT_EQ(Sql("select DocName, Version, replace(replace(Notes, char(13), '<CR>'), char(10), '<LF>') from t_document "
                "where DocID = '" + docId + "'"),
            "B1 final|1.1|reviewed<CR><LF>by the board\n");

  // Show Differences opens the comparison window titled by the baseline.
  Click(d, CBaseline::kIdDiff);
  // One reset came from New and one from Show Differences; the two edits in between added none.
  EXPECT_EQ(resets_, 2);
  // The comparison window is a child of the dialog, which is how the test gets hold of it.
  CBaselineResult* result = d.findChild<CBaselineResult*>();
  ASSERT_NE(result, nullptr) << debug_.Containing("OnDiff").size();
  EXPECT_TRUE(result->isVisible());
  EXPECT_TRUE(result->windowTitle().endsWith(QStringLiteral("[B1 final 1.1]"))) << result->windowTitle().toStdString();
  EXPECT_FALSE(debug_.Containing("CBaseline::OnDiff Compare End [1]").empty());
  result->close();

  // Delete after Yes: the row and its companion are gone.
  Click(d, CBaseline::kIdDelete);
  EXPECT_EQ(boxes_.Shown().back().text, "Are you sure you want to delete the item?");
  EXPECT_EQ(d.List()->topLevelItemCount(), 0);
  // The companion row keeps the baseline's DocID in its Version column, so both columns are
  // searched to find leftovers of either row.
  EXPECT_EQ(Sql("select count(*) from t_document where DocID = '" + docId + "' or Version = '" + docId + "'"), "0\n");
  EXPECT_FALSE(d.ButtonStates().diff) << "nothing selected any more";
}

TEST_F(BaselineDialog, DeleteAnsweredNoKeepsTheRow) {
  Open();
  ASSERT_FALSE(data_->CreateBaseline("Keep", "1", "").empty());
  CBaseline& d = Dialog();
  Select(d, 0);
  // The answer is registered under the beginning of the question and takes the place of the
  // default Yes.
  boxes_.Answer("Are you sure you want to delete", win::IDNO);
  Click(d, CBaseline::kIdDelete);
  EXPECT_EQ(Names(d), std::vector<std::string>{"Keep"});
  EXPECT_EQ(Sql("select count(*) from t_document where DocName = 'Keep'"), "1\n");
}

TEST_F(BaselineDialog, AFailedComparisonShowsTheErrorInBracketsOnTheNextLine) {
  Open();
  std::string docId = data_->CreateBaseline("Gone", "1", "");
  ASSERT_FALSE(docId.empty());
  CBaseline& d = Dialog();
  // The baseline disappears behind the dialog's back.
  Sql("delete from t_document where DocID = '" + docId + "' or Version = '" + docId + "'");
  // The list was filled before the rows were deleted, so it still shows the baseline and lets it
  // be chosen.
  Select(d, 0);
  Click(d, CBaseline::kIdDiff);
  ASSERT_FALSE(boxes_.Shown().empty());
  std::string text = boxes_.Shown().back().text;
  // rfind with position 0 matches at the start or not at all, so this tests the beginning of the
  // text, line break and bracket included.
  EXPECT_EQ(text.rfind("Failed to compare baselines.\n[", 0), 0u) << text;
  EXPECT_EQ(text.back(), ']');
  // The text must be longer than the bare frame with empty brackets, which proves that a reason
  // stands between them.
  EXPECT_GT(text.size(), std::string("Failed to compare baselines.\n[]").size()) << "the data layer's reason";
  EXPECT_EQ(d.findChild<CBaselineResult*>(), nullptr);
}

TEST_F(BaselineDialog, AReadOnlyProjectListsAndOffersOnlyShowDifferences) {
  {
    // The baseline has to be stored while the file can still be written. The project is then
    // closed and the data object dropped, so that the second Open starts afresh.
    Open();
    ASSERT_FALSE(data_->CreateBaseline("RO", "1", "").empty());
    data_->m_pManager->CloseProject(false);
    data_.reset();
  }
  // Taking away every write bit is what makes the next open read-only; TearDown gives the owner's
  // bit back.
  fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Open();
  ASSERT_TRUE(data_->m_bReadOnly) << "the project file opens read-only";
  CBaseline& d = Dialog();
  EXPECT_EQ(d.ButtonStates(), BaselineButtonStates{});
  EXPECT_TRUE(d.List()->isEnabled());
  ASSERT_EQ(Names(d), std::vector<std::string>{"RO"});
  Select(d, 0);
  BaselineButtonStates expected;
  // Starts from states that are all off and turns on one, so any other enabled button fails the
  // comparison.
  expected.diff = true;
  EXPECT_EQ(d.ButtonStates(), expected);
  EXPECT_EQ(d.Accesser(), nullptr);
  // Deselecting disables it again.
  d.List()->clearSelection();
  EXPECT_EQ(d.ButtonStates(), BaselineButtonStates{});
}

TEST_F(BaselineDialog, TheNameDialogRefusesLongTextsAndAsksBeforeCancellingANewBaseline) {
  Open();
  CBaseline& d = Dialog();
  // Each limit is tried from both sides: 51 characters of name are refused and 50 accepted, 26 of
  // version are refused and 25 accepted.
  struct Row {
    std::string name;
    std::string version;
    const char* message;  // nullptr: accepted
  } rows[] = {
      {std::string(51, 'n'), "1", "The name is too long."},
      {"n", std::string(26, 'v'), "The version string is too long."},
      {"", "1", "Please enter name."},
      {std::string(50, 'n'), std::string(25, 'v'), nullptr},
  };
  for (const Row& r : rows) {
    // A new dialog for each row, so that neither the text nor the result of the row before carries
    // over. It is never shown; accept is called directly.
    CBaseLineNew n(*data_, session_, &d);
    n.Initialize();
    EXPECT_EQ(n.NameEdit()->text().toStdString(), data_->GetRootPackage()->get_Name()) << "the root package's name";
    EXPECT_EQ(n.NoteBox()->GetText().left(15).toStdString(), "Baseline time: ");
    n.NameEdit()->SetText(QString::fromStdString(r.name));
    n.VersionEdit()->SetText(QString::fromStdString(r.version));
    size_t before = boxes_.Shown().size();
    n.accept();
    if (r.message) {
      // One refusal shows exactly one box, and the dialog must stay unaccepted so that the user
      // can correct the text.
      ASSERT_EQ(boxes_.Shown().size(), before + 1);
      EXPECT_EQ(boxes_.Shown().back().text, r.message);
      EXPECT_NE(n.result(), QDialog::Accepted);
    } else {
      EXPECT_EQ(boxes_.Shown().size(), before);
      EXPECT_EQ(n.result(), QDialog::Accepted);
      EXPECT_EQ(n.GetName(), r.name);
    }
  }
  // Cancelling a new baseline asks; Cancel to the question keeps the dialog.
  CBaseLineNew n(*data_, session_, &d);
  n.Initialize();
  n.show();
  boxes_.Answer("Are you sure you want to cancel creating", win::IDCANCEL);
  n.reject();
  EXPECT_TRUE(n.isVisible());
  // The second button is the preselected one, so a hasty Enter does not throw the input away.
  EXPECT_EQ(boxes_.Shown().back().type & win::MB_DEFMASK, win::MB_DEFBUTTON2);
  // Replaces the answer registered above for the same question; this time the dialog closes.
  boxes_.Answer("Are you sure you want to cancel creating", win::IDOK);
  n.reject();
  EXPECT_FALSE(n.isVisible());
  // Editing with a change asks the change question.
  CBaseLineNew e(*data_, session_, &d);
  e.SetName("X");
  // Mode 2 is editing, where reject compares the texts with those the dialog started from.
  e.SetMode(2);
  e.Initialize();
  e.show();
  // While editing, Enter falls on Cancel rather than on OK.
  EXPECT_TRUE(e.CancelButton()->isDefault());
  // A single typed character is enough to count as a change; a dialog left as it was closes
  // without a question.
  QTest::keyClicks(e.VersionEdit(), QStringLiteral("2"));
  boxes_.Answer("Are you sure you wanto to cancel the change?", win::IDOK);
  size_t before = boxes_.Shown().size();
  e.reject();
  EXPECT_EQ(boxes_.Shown().size(), before + 1);
  EXPECT_FALSE(e.isVisible());
}

// The call's result is ignored, so a failed read normally shows as an empty name.
std::string CurrentName(CDorvaneData& data) {
  std::string name;
  data.GetBaselineName(name);
  return name;
}

TEST_F(BaselineDialog, RestoreSavesTurnoutInformationAndRestoreToTurnoutReturns) {
  Open();
  // Clears the current name, so that the note of the first turnout information must begin with
  // "[Nothing]".
  ASSERT_TRUE(data_->SetBaselineName(""));
  ASSERT_FALSE(data_->CreateBaseline("B1", "1.0", "").empty());
  CBaseline& d = Dialog();
  EXPECT_FALSE(d.ButtonStates().restoreTurnout) << "no turnout information yet";
  Select(d, 0);
  Click(d, CBaseline::kIdRestore);
  EXPECT_EQ(reloads_, 1);
  std::string turnout = data_->GetTurnoutInfoGUID();
  ASSERT_FALSE(turnout.empty());
  // The bracket holds the name that was current before the restore, not that of the baseline being
  // restored.
  EXPECT_EQ(data_->GetBaselineNoteByGUID(turnout).rfind("[Nothing]", 0), 0u) << "no current name before";
  EXPECT_EQ(CurrentName(*data_), "B1 1.0");
  EXPECT_EQ(pane_, "B1 1.0");
  EXPECT_TRUE(d.ButtonStates().restoreTurnout);
  EXPECT_EQ(Names(d), std::vector<std::string>{"B1"}) << "the turnout information is not listed";
  EXPECT_TRUE(BoxShown("Reading succeeded.\nNow reloading the project."));

  // A second restore asks to discard the first turnout information and keeps only one.
  Select(d, 0);
  Click(d, CBaseline::kIdRestore);
  EXPECT_TRUE(BoxShown(ResourceString(301)));
  std::string second = data_->GetTurnoutInfoGUID();
  EXPECT_NE(second, turnout);
  // The old turnout information is removed when the new one is saved, so the count stays at one
  // although the id changed.
  EXPECT_EQ(Sql("select count(*) from t_document where DocName = 'TurnoutInfo'"), "1\n");
  EXPECT_EQ(data_->GetBaselineNoteByGUID(second).rfind("[B1 1.0]", 0), 0u);

  // Back to the turnout information: the snapshot itself carried "B1 1.0", so the name stays,
  // and it equals the name before, so the note's bracket gives it back.
  Click(d, CBaseline::kIdRestoreTurnout);
  EXPECT_TRUE(BoxShown("Current information is discarded. Return to turnout information?"));
  // Two restores and the return make three reloads.
  EXPECT_EQ(reloads_, 3);
  EXPECT_EQ(CurrentName(*data_), "B1 1.0");
  EXPECT_EQ(pane_, "B1 1.0");
}

TEST_F(BaselineDialog, NoToTheTurnoutFailureContinuesTheRestore) {
  Open();
  ASSERT_FALSE(data_->CreateBaseline("B2", "2", "").empty());
  CBaseline& d = Dialog();
  // Makes every insert into t_document fail, which breaks the saving of turnout information. It is
  // created after the baseline, because storing that needs such an insert itself.
  Sql("create trigger refuse_turnout before insert on t_document "
      "begin select raise(abort, 'refused'); end;");
  // The question is whether to cancel, so No means that the restore goes on without a way back.
  boxes_.Answer("Failed to save new turnout information. Cancel?", win::IDNO);
  Select(d, 0);
  Click(d, CBaseline::kIdRestore);
  EXPECT_TRUE(BoxShown("Failed to save new turnout information. Cancel?"));
  EXPECT_TRUE(debug_.Has("CBaseline::OnRestore ERROR save baseline data NG\n"));
  EXPECT_EQ(reloads_, 1) << "the restore went on";
  EXPECT_EQ(CurrentName(*data_), "B2 2");
}

TEST_F(BaselineDialog, ARestoreWithADamagedTrashFileChangesNothingAndReloadsTheProject) {
  Open();
  std::string docId = data_->CreateBaseline("B3", "3", "");
  ASSERT_FALSE(docId.empty());
  // The trash companion's archive holds no XMI: the restore fails before the root's import.
  fs::path folder = NewFolder("broken");
  valdo::testsupport::WriteFile(folder / "str.dat", "no XMI");
  // The archive itself is valid and has the entry name used for baselines; the fault lies in the
  // content, so it shows when the entry is read as XMI.
  ASSERT_TRUE(CZipLibrary::Compress((folder / "broken.zip").string(), (folder / "str.dat").string(), "str.dat"));
  {
    // The block closes this second connection before the dialog starts its work.
    valdo::modeltool::storage::Database db(path_, valdo::modeltool::storage::Database::OpenMode::Existing);
    // Version equals the DocID in the companion row alone, so the main baseline keeps its intact
    // archive.
    auto st = db.prepare("update t_document set BinContent = ? where \"Version\" = ?", false);
    std::string archive = ReadFile(folder / "broken.zip");
    st.bindBlob(1, archive).bind(2, docId).run();
  }
  std::string id = std::to_string(fixture_.requirementIds.front());
  // A change made after the baseline. Had the root been restored, the old name would be back, so
  // "renamed" proves that it was not touched.
  Sql("update t_object set Name = 'renamed' where Object_ID = " + id);
  CBaseline& d = Dialog();
  Select(d, 0);
  Click(d, CBaseline::kIdRestore);
  std::vector<std::string> failed = boxes_.Texts();
  // Searches all the boxes, since others may be shown around the failure.
  EXPECT_TRUE(std::any_of(failed.begin(), failed.end(),
                          [](const std::string& t) { return t.rfind("Failed to read baseline.\n[", 0) == 0; }));
  EXPECT_FALSE(BoxShown("Reading succeeded.\nNow reloading the project."));
  EXPECT_EQ(Sql("select Name from t_object where Object_ID = " + id), "renamed\n")
      << "the root was restored although the trash file was damaged";
  EXPECT_EQ(reloads_, 1) << "what the windows show is read again";
  EXPECT_NE(CurrentName(*data_), "B3 3");
}

TEST_F(BaselineDialog, RestoreToTurnoutWithoutTurnoutInformationSaysSo) {
  Open();
  CBaseline& d = Dialog();
  // Called directly, because without turnout information the button is disabled and Click would
  // fail.
  d.OnRestoreNew();
  EXPECT_TRUE(BoxShown("No turnout information when reading baseline last time has remained."));
  EXPECT_EQ(reloads_, 0);
}

TEST_F(BaselineDialog, OnAProjectFileRestoreExportImportAndDeleteGoThroughTheButtons) {
  Open();
  // The data layer offers no direct connection for a project file, so the buttons below depend on
  // the dialog's own accesser.
  ASSERT_FALSE(data_->GetCanUseDirectConnection()) << "the library keeps its direct connection from files";
  CBaseline& d = Dialog();
  ASSERT_NE(d.Accesser(), nullptr);
  EXPECT_TRUE(d.ButtonStates().import);
  d.m_onNameDialog = Type("B1", "1.0", "first");
  Click(d, CBaseline::kIdNew);
  Select(d, 0);
  EXPECT_TRUE(d.ButtonStates().exportFile);
  std::string first = d.RecordOf(d.List()->topLevelItem(0))->GetGuid();

  // The restore reads the archive on the file, the trash package's with it.
  Click(d, CBaseline::kIdRestore);
  EXPECT_EQ(reloads_, 1);
  EXPECT_TRUE(BoxShown("Reading succeeded.\nNow reloading the project."));
  EXPECT_EQ(CurrentName(*data_), "B1 1.0");

  fs::path folder = NewFolder("files");
  std::string exported = (folder / "B1_1.0.xml").string();
  std::vector<std::string> proposed;
  // Saving and opening get the same path, so the import reads exactly what the export wrote. The
  // captured locals have to live as long as the dialog may ask for a file.
  d.m_chooseFile = [&](bool save, const std::string& name) {
    proposed.push_back(name);
    (void)save;
    return exported;
  };
  Select(d, 0);
  Click(d, CBaseline::kIdExport);
  // The proposal joins name and version without a separator, "B1" and "1.0", while the file goes
  // to the path the chooser answered.
  EXPECT_EQ(proposed.back(), "B11.0.xml");
  EXPECT_TRUE(BoxShown("Export complete successfully"));
  // An exported file begins with the UTF-16 little-endian mark.
  EXPECT_EQ(ReadFile(exported).substr(0, 2), "\xFF\xFE");

  d.m_onNameDialog = Type("B1 again", "2", "from the file");
  Click(d, CBaseline::kIdImport);
  ASSERT_EQ(d.List()->topLevelItemCount(), 2);
  EXPECT_FALSE(BoxShown(ResourceString(576))) << "a file of this project asks nothing";
  // Leaves out the trash companions and the turnout information, which carry the same DocType as
  // the listed baselines.
  std::string rows = Sql("select DocName, Version from t_document where DocType = 'Baseline' and DocName <> 'DorvaneTrash' "
                         "and DocName <> 'TurnoutInfo' order by DocName");
  EXPECT_EQ(rows, "B1|1.0\nB1 again|2\n");
  EXPECT_EQ(Sql("select count(*) from t_document where DocName = 'DorvaneTrash' and Version = '" + first + "'"), "1\n");

  // Always the first row: after each delete the next baseline moves up to it, so two rounds empty
  // the list.
  for (int i = 0; i < 2; ++i) {
    Select(d, 0);
    Click(d, CBaseline::kIdDelete);
  }
  EXPECT_EQ(d.List()->topLevelItemCount(), 0);
  // The restore above saved turnout information that rightly stays, so those rows are left out of
  // the count.
  EXPECT_EQ(Sql("select count(*) from t_document where DocType = 'Baseline' and DocName not in ('TurnoutInfo') and "
                "(Version = '" + first + "' or DocName like 'B1%')"),
            "0\n")
      << "the rows and the trash companion are gone";
}

// Restores over projects whose notes and tagged values hold what a text file could lose: CR LF,
// a lone CR, a tab, a control character the XMI writer escapes and a text that looks like one
// of its escapes. The restored project equals, table by table, what was baselined.
struct RestoreCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores only.
  const char* name;
  bool server;
  bool fromImportedFile;  // else the repository baseline itself
};

// Runs the restore over a project whose texts are hard to carry through a file, once for each
// RestoreCase. It reads and writes through the storage layer instead of Sql, because path_ may
// name a server.
class BaselineRestore : public BaselineDialog, public ::testing::WithParamInterface<RestoreCase> {
 protected:
  // The space behind \x01 ends the escape; without it the a of "and" would be read as a further
  // hex digit.
  static constexpr const char* kTricky = "Line one\r\nLine two\rLine three\tafter a tab \x01 and _x0007_ end";
  using Dump = std::map<std::string, std::vector<std::string>>;

  void SetUp() override {
    // Replaces the base SetUp, so one project is built. On a server path_ holds the connection
    // text that the storage layer and the dialog both accept.
    std::string project = GetParam().server ? valdo::testsupport::PgServer::Get().NewProject("restore")
                                            : (NewFolder("project") / "project.qtl").string();
    Build(project, {.packages = 2, .requirements = 4, .tagsPerRequirement = 7, .relations = 2,
                    .historyPerRequirement = 1});
    for (int64_t id : fixture_.requirementIds) {
      Run("update t_object set Note = ? where Object_ID = ?", {kTricky, std::to_string(id)});
      Run("update t_objectproperties set Notes = ? where Object_ID = ?", {kTricky, std::to_string(id)});
      // Only the properties whose names begin with Attr get the text as their value; the others
      // keep what the fixture gave them.
      Run("update t_objectproperties set \"Value\" = ? where Object_ID = ? and Property like 'Attr%'",
          {kTricky, std::to_string(id)});
    }
  }
  // Opens a connection of its own for one statement and closes it on return, so no lock is left in
  // the dialog's way. The values are bound in order as text.
  void Run(const std::string& sql, const std::vector<std::string>& values) {
    valdo::modeltool::storage::Database db(path_, valdo::modeltool::storage::Database::OpenMode::Existing);
    auto st = db.prepare(sql, false);
    for (size_t i = 0; i < values.size(); ++i) st.bind(static_cast<int>(i + 1), values[i]);
    st.run();
  }
  // The tables a baseline holds, each row as its column names and values (the row keys that a
  // restore numbers anew left out), sorted. The information package is left out (its element's
  // tagged values are the project options) and so is the name of the current baseline: the
  // program writes both itself.
  Dump Tables() {
    // Maps each table to the column that a restore numbers anew, in lower case; an empty text
    // means that every column is compared.
    static const std::map<std::string, std::string> kTables = {
        {"t_package", ""},        {"t_object", ""},           {"t_objectproperties", "propertyid"},
        {"t_objectconstraint", "constraintid"}, {"t_connector", ""}, {"t_connectortag", "propertyid"},
        {"t_xref", ""},           {"t_diagram", ""},          {"t_diagramobjects", "instance_id"}};
    valdo::modeltool::storage::Database db(path_, valdo::modeltool::storage::Database::OpenMode::Existing);
    const std::string info = std::to_string(fixture_.infoPackageId);
    Dump dump;
    for (const auto& [table, key] : kTables) {
      std::string sql = "select * from " + table;
      if (table == "t_object" || table == "t_objectproperties" || table == "t_objectconstraint")
        sql += " where Object_ID not in (select Object_ID from t_object where Package_ID = " + info +
               " or (Object_Type = 'Package' and pdata1 = '" + info + "'))";
      // Can begin with "and" because this table always got a where clause just above.
      if (table == "t_objectproperties") sql += " and Property <> 'BaselineName'";
      auto st = db.prepare(sql, false);
      std::vector<std::string>& rows = dump[table];
      while (st.step()) {
        std::string row;
        for (int c = 0; c < st.columnCount(); ++c) {
          // Lowered so that one spelling in kTables fits however the database reports its column
          // names.
          std::string name = QString::fromStdString(st.columnName(c)).toLower().toStdString();
          if (name == key) continue;
          // NULL is written out, so that a restore turning it into an empty text is noticed.
          row += name + "=" + (st.isNull(c) ? std::string("<null>") : st.text(c)) + "|";
        }
        rows.push_back(std::move(row));
      }
      // The select has no order, so the rows are sorted before two dumps are compared.
      std::sort(rows.begin(), rows.end());
    }
    return dump;
  }
  // Counts rows, not occurrences: a row that holds the text twice counts once.
  static size_t Holding(const std::vector<std::string>& rows, const std::string& text) {
    return static_cast<size_t>(
        std::count_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; }));
  }
};

TEST_P(BaselineRestore, GivesBackEveryTableAsBaselinedByteForByte) {
  Open();
  CBaseline& d = Dialog();
  ASSERT_NE(d.Accesser(), nullptr);
  d.m_onNameDialog = Type("Kept", "1.0", "before the changes");
  Click(d, CBaseline::kIdNew);
  ASSERT_EQ(Names(d), std::vector<std::string>{"Kept"});
  // Taken after the baseline is stored, so it shows the state that the restore has to reproduce.
  const Dump baselined = Tables();
  // Makes sure the difficult text really is in every requirement; otherwise the comparison at the
  // end would prove nothing about it.
  ASSERT_EQ(Holding(baselined.at("t_object"), kTricky), fixture_.requirementIds.size());
  ASSERT_GE(Holding(baselined.at("t_objectproperties"), std::string("value=") + kTricky), fixture_.requirementIds.size());

  // Exports the baseline, deletes it and imports the file, so that the restore can draw on nothing
  // but the imported copy.
  if (GetParam().fromImportedFile) {
    std::string file = (NewFolder("exported") / "Kept.xml").string();
    // Refers to a local of this block, so the chooser must not be called once the block is left.
    d.m_chooseFile = [&](bool, const std::string&) { return file; };
    Select(d, 0);
    Click(d, CBaseline::kIdExport);
    ASSERT_TRUE(BoxShown("Export complete successfully"));
    Click(d, CBaseline::kIdDelete);
    ASSERT_EQ(d.List()->topLevelItemCount(), 0);
    d.m_onNameDialog = Type("Imported", "2", "from the file");
    Click(d, CBaseline::kIdImport);
    ASSERT_EQ(Names(d), std::vector<std::string>{"Imported"});
  }

  // The project changes behind the baseline.
  Run("update t_object set Note = 'changed' where Object_Type = 'Requirement'", {});
  Run("update t_objectproperties set Notes = 'changed', \"Value\" = 'changed' where Property like 'Attr%'", {});
  Run("delete from t_objectproperties where Property = 'Attr2'", {});
  Run("update t_connector set Notes = 'changed'", {});
  // Guards against changes that did not take effect, which would let the final comparison succeed
  // without any restore.
  ASSERT_NE(Tables(), baselined);

  Select(d, 0);
  Click(d, CBaseline::kIdRestore);
  EXPECT_TRUE(BoxShown("Reading succeeded.\nNow reloading the project."));
  EXPECT_EQ(reloads_, 1);
  const Dump restored = Tables();
  // Compared table by table, so that a failure names the table and shows its rows.
  for (const auto& [table, rows] : baselined) EXPECT_EQ(restored.at(table), rows) << table;
  // The restore sets the current name from the name and version of the baseline it read.
  EXPECT_EQ(CurrentName(*data_), GetParam().fromImportedFile ? "Imported 2" : "Kept 1.0");
}

// Project file and server, each with the stored baseline and with one that went through an
// exported file.
INSTANTIATE_TEST_SUITE_P(Projects, BaselineRestore,
                         ::testing::Values(RestoreCase{"file_repository", false, false},
                                           RestoreCase{"file_imported", false, true},
                                           RestoreCase{"server_repository", true, false},
                                           RestoreCase{"server_imported", true, true}),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

TEST(BaselineCommand, TheMainWindowsCommandShowsOneDialog) {
  QtApartment apartment;
  DorvaneSession session;
  dorvane::testing::MessageBoxes boxes(win::IDYES);
  std::string path = (NewFolder("project") / "project.qtl").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 1});
  CDorvaneData data(session);
  ProgramRegistry registry;
  // The shell's rows come first; the baseline registration is then applied to the same registry,
  // and the command is looked up in the result.
  AddShellCommandRows(registry.commands);
  RegisterBaselines(registry);
  const CommandRow* row = registry.commands.Find(kManageBaselinesCommand);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->menu, "&Project");
  EXPECT_EQ(row->text, "Manage Baselines...");
  EXPECT_EQ(row->rule, CommandRule::P);

  // Works on the session, data and registry declared above, and is reset at the end of the test
  // before they go.
  auto frame = dorvane::testing::NewTestFrame(session, data, registry);
  ASSERT_TRUE(frame->OpenProject(path, false));
  ASSERT_FALSE(data.CreateBaseline("Shown", "1", "").empty());

  frame->RunCommand(kManageBaselinesCommand);
  auto* dialog = qobject_cast<CBaseline*>(frame->m_pBaselineWindow.data());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 1);
  // Close leaves the object alive, which is why the pointer can be compared with that of the
  // second run.
  QTest::mouseClick(dialog->Button(CBaseline::kIdClose), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible()) << "Close hides the window";
  frame->RunCommand(kManageBaselinesCommand);
  EXPECT_EQ(frame->m_pBaselineWindow.data(), dialog) << "the same window again";
  EXPECT_TRUE(dialog->isVisible());

  // A restore reloads the project through the frame; the window stays and shows the name.
  dialog->List()->setCurrentItem(dialog->List()->topLevelItem(0));
  QTest::mouseClick(dialog->Button(CBaseline::kIdRestore), Qt::LeftButton);
  EXPECT_EQ(frame->m_pBaselineWindow.data(), dialog);
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 1) << "the list refreshed after the reload";
  // The pane shows the first 18 characters of the resource text followed by the baseline's name
  // and version.
  EXPECT_EQ(frame->BaselinePaneText().toStdString(), ResourceString(293).substr(0, 18) + "Shown 1");
  frame.reset();
}

}  // namespace
}  // namespace dorvane
