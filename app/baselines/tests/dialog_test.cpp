// The Manage Baselines dialog offscreen over a real project: the list without the turnout
// baselines, the shared sort, New, Edit, Show Differences and Delete through their buttons,
// a read-only project, the name dialog's checks, and the main window's command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

#include "apptesting.h"
#include "baselines/baselinedialog.h"
#include "baselines/baselineregistration.h"
#include "baselines/baselineresult.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "data/dorvanedata.h"
#include "frametesting.h"
#include "interceptingmanager.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "platform/win/process.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;

class BaselineDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (NewFolder("project") / "project.qtl").string();
    fixture_ = valdo::modeltool::storage::BuildFixture(path_, {.packages = 1, .requirements = 3});
  }
  void Open() {
    CDorvaneData::Startup startup;
    // A project file has no direct connection here; the manager lets the dialog use one.
    if (direct_)
      startup.createManager = [] {
        auto real = valdo::com::CreateInstance<tessaly::_TLManager>(tessaly::kProgIdTLManager);
        auto manager = valdo::com::MakeCom<dorvane::testing::InterceptingManager>(real);
        manager->onGetCanUseDirectConnection = [] { return true; };
        return valdo::com::ComPtr<tessaly::_TLManager>(manager.Get());
      };
    data_ = std::make_unique<CDorvaneData>(session_, std::move(startup));
    ASSERT_TRUE(data_->m_pManager->OpenProjectWithDialog(path_)) << data_->GetLastError();
    data_->m_bReadOnly = data_->m_pManager->GetIsReadOnly();
  }
  void TearDown() override {
    dialog_.reset();
    if (data_) data_->m_pManager->CloseProject(false);
    fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
  }
  CBaseline& Dialog() {
    BaselineDialogContext c;
    c.data = data_.get();
    c.session = &session_;
    c.projectString = path_;
    c.threePaneReset = [this] { ++resets_; };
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
  std::string Sql(const std::string& query) {
    fs::path out = NewFolder("sql") / "out.txt";
    win::ProcessOptions options;
    options.outputFile = out.string();
    auto r = win::RunProcess({"sqlite3", "-separator", "|", path_, query}, std::chrono::seconds(30), options);
    EXPECT_EQ(r.exitCode, 0) << ReadFile(out);
    return ReadFile(out);
  }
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
    QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
  }
  static void Select(CBaseline& d, int row) {
    QTreeWidgetItem* item = d.List()->topLevelItem(row);
    QRect r = d.List()->visualItemRect(item);
    QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, {}, r.center());
  }
  static void Click(CBaseline& d, int id) {
    ASSERT_TRUE(d.Button(id)->isEnabled()) << id;
    QTest::mouseClick(d.Button(id), Qt::LeftButton);
  }
  // The name dialog typed into and confirmed with OK.
  static std::function<void(CBaseLineNew&)> Type(std::string name, std::string version, std::string note) {
    return [=](CBaseLineNew& n) {
      n.NameEdit()->selectAll();
      QTest::keyClicks(n.NameEdit(), QString::fromStdString(name));
      n.VersionEdit()->selectAll();
      QTest::keyClicks(n.VersionEdit(), QString::fromStdString(version));
      n.NoteBox()->SetText(QString::fromStdString(note));
      QTest::mouseClick(n.OkButton(), Qt::LeftButton);
    };
  }

  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_{win::IDYES};
  dorvane::testing::DebugLines debug_;
  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  std::unique_ptr<CDorvaneData> data_;
  std::unique_ptr<CBaseline> dialog_;
  bool direct_ = false;
  int resets_ = 0;
  int reloads_ = 0;
  std::string pane_;
};

TEST_F(BaselineDialog, ListsWithoutTurnoutBaselinesAndSortsWithFlagsSharedByInstances) {
  Open();
  for (const char* name : {"b", "A", "a"}) ASSERT_FALSE(data_->CreateBaseline(name, "1", "").empty());
  ASSERT_FALSE(data_->CreateBaseline(ResourceString(577), "", "").empty()) << "a turnout baseline";
  BaselineSortFlags::ResetForTest();

  CBaseline& first = Dialog();
  EXPECT_EQ(first.List()->topLevelItemCount(), 3);
  EXPECT_EQ(first.ButtonStates(), InitialBaselineButtons(false, false, !data_->GetTurnoutInfoGUID().empty()));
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
  EXPECT_FALSE(selected.exportFile) << "no direct connection to a project file";

  // Edit Properties changing nothing, then Cancel: no question, the row written again.
  size_t boxes = boxes_.Shown().size();
  d.m_onNameDialog = [](CBaseLineNew& n) { QTest::mouseClick(n.CancelButton(), Qt::LeftButton); };
  Click(d, CBaseline::kIdEdit);
  EXPECT_EQ(boxes_.Shown().size(), boxes);
  EXPECT_EQ(Names(d), std::vector<std::string>{"B1"});

  // Edit Properties with new texts stores them.
  d.m_onNameDialog = Type("B1 final", "1.1", "reviewed");
  Click(d, CBaseline::kIdEdit);
  EXPECT_EQ(d.List()->topLevelItem(0)->text(1).toStdString(), "1.1");
  EXPECT_EQ(Sql("select DocName, Version, Notes from t_document where DocID = '" + docId + "'"),
            "B1 final|1.1|reviewed\n");

  // Show Differences opens the comparison window titled by the baseline.
  Click(d, CBaseline::kIdDiff);
  EXPECT_EQ(resets_, 2);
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
  EXPECT_EQ(Sql("select count(*) from t_document where DocID = '" + docId + "' or Version = '" + docId + "'"), "0\n");
  EXPECT_FALSE(d.ButtonStates().diff) << "nothing selected any more";
}

TEST_F(BaselineDialog, DeleteAnsweredNoKeepsTheRow) {
  Open();
  ASSERT_FALSE(data_->CreateBaseline("Keep", "1", "").empty());
  CBaseline& d = Dialog();
  Select(d, 0);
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
  Select(d, 0);
  Click(d, CBaseline::kIdDiff);
  ASSERT_FALSE(boxes_.Shown().empty());
  std::string text = boxes_.Shown().back().text;
  EXPECT_EQ(text.rfind("Failed to compare baselines.\n[", 0), 0u) << text;
  EXPECT_EQ(text.back(), ']');
  EXPECT_GT(text.size(), std::string("Failed to compare baselines.\n[]").size()) << "the data layer's reason";
  EXPECT_EQ(d.findChild<CBaselineResult*>(), nullptr);
}

TEST_F(BaselineDialog, AReadOnlyProjectListsAndOffersOnlyShowDifferences) {
  {
    Open();
    ASSERT_FALSE(data_->CreateBaseline("RO", "1", "").empty());
    data_->m_pManager->CloseProject(false);
    data_.reset();
  }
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
    CBaseLineNew n(*data_, session_, &d);
    n.Initialize();
    EXPECT_EQ(n.NameEdit()->text().toStdString(), data_->GetRootPackage()->get_Name()) << "the root package's name";
    EXPECT_EQ(n.NoteBox()->GetText().left(15).toStdString(), "Baseline time: ");
    n.NameEdit()->SetText(QString::fromStdString(r.name));
    n.VersionEdit()->SetText(QString::fromStdString(r.version));
    size_t before = boxes_.Shown().size();
    n.accept();
    if (r.message) {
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
  EXPECT_EQ(boxes_.Shown().back().type & win::MB_DEFMASK, win::MB_DEFBUTTON2);
  boxes_.Answer("Are you sure you want to cancel creating", win::IDOK);
  n.reject();
  EXPECT_FALSE(n.isVisible());
  // Editing with a change asks the change question.
  CBaseLineNew e(*data_, session_, &d);
  e.SetName("X");
  e.SetMode(2);
  e.Initialize();
  e.show();
  EXPECT_TRUE(e.CancelButton()->isDefault());
  QTest::keyClicks(e.VersionEdit(), QStringLiteral("2"));
  boxes_.Answer("Are you sure you wanto to cancel the change?", win::IDOK);
  size_t before = boxes_.Shown().size();
  e.reject();
  EXPECT_EQ(boxes_.Shown().size(), before + 1);
  EXPECT_FALSE(e.isVisible());
}

std::string CurrentName(CDorvaneData& data) {
  std::string name;
  data.GetBaselineName(name);
  return name;
}

TEST_F(BaselineDialog, RestoreSavesTurnoutInformationAndRestoreToTurnoutReturns) {
  Open();
  ASSERT_TRUE(data_->SetBaselineName(""));
  ASSERT_FALSE(data_->CreateBaseline("B1", "1.0", "").empty());
  CBaseline& d = Dialog();
  EXPECT_FALSE(d.ButtonStates().restoreTurnout) << "no turnout information yet";
  Select(d, 0);
  Click(d, CBaseline::kIdRestore);
  EXPECT_EQ(reloads_, 1);
  std::string turnout = data_->GetTurnoutInfoGUID();
  ASSERT_FALSE(turnout.empty());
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
  EXPECT_EQ(Sql("select count(*) from t_document where DocName = 'TurnoutInfo'"), "1\n");
  EXPECT_EQ(data_->GetBaselineNoteByGUID(second).rfind("[B1 1.0]", 0), 0u);

  // Back to the turnout information: the snapshot itself carried "B1 1.0", so the name stays,
  // and it equals the name before, so the note's bracket gives it back.
  Click(d, CBaseline::kIdRestoreTurnout);
  EXPECT_TRUE(BoxShown("Current information is discarded. Return to turnout information?"));
  EXPECT_EQ(reloads_, 3);
  EXPECT_EQ(CurrentName(*data_), "B1 1.0");
  EXPECT_EQ(pane_, "B1 1.0");
}

TEST_F(BaselineDialog, NoToTheTurnoutFailureContinuesTheRestore) {
  Open();
  ASSERT_FALSE(data_->CreateBaseline("B2", "2", "").empty());
  CBaseline& d = Dialog();
  Sql("create trigger refuse_turnout before insert on t_document "
      "begin select raise(abort, 'refused'); end;");
  boxes_.Answer("Failed to save new turnout information. Cancel?", win::IDNO);
  Select(d, 0);
  Click(d, CBaseline::kIdRestore);
  EXPECT_TRUE(BoxShown("Failed to save new turnout information. Cancel?"));
  EXPECT_TRUE(debug_.Has("CBaseline::OnRestore ERROR save baseline data NG\n"));
  EXPECT_EQ(reloads_, 1) << "the restore went on";
  EXPECT_EQ(CurrentName(*data_), "B2 2");
}

TEST_F(BaselineDialog, RestoreToTurnoutWithoutTurnoutInformationSaysSo) {
  Open();
  CBaseline& d = Dialog();
  d.OnRestoreNew();
  EXPECT_TRUE(BoxShown("No turnout information when reading baseline last time has remained."));
  EXPECT_EQ(reloads_, 0);
}

TEST_F(BaselineDialog, WithTheDirectConnectionRestoreExportImportAndDeleteGoThroughTheButtons) {
  direct_ = true;
  Open();
  CBaseline& d = Dialog();
  ASSERT_NE(d.Accesser(), nullptr);
  EXPECT_TRUE(d.ButtonStates().import);
  d.m_onNameDialog = Type("B1", "1.0", "first");
  Click(d, CBaseline::kIdNew);
  Select(d, 0);
  EXPECT_TRUE(d.ButtonStates().exportFile);
  std::string first = d.RecordOf(d.List()->topLevelItem(0))->GetGuid();

  // The restore reads the archive over the direct connection, the trash package's with it.
  Click(d, CBaseline::kIdRestore);
  EXPECT_EQ(reloads_, 1);
  EXPECT_TRUE(BoxShown("Reading succeeded.\nNow reloading the project."));
  EXPECT_EQ(CurrentName(*data_), "B1 1.0");

  fs::path folder = NewFolder("files");
  std::string exported = (folder / "B1_1.0.xml").string();
  std::vector<std::string> proposed;
  d.m_chooseFile = [&](bool save, const std::string& name) {
    proposed.push_back(name);
    (void)save;
    return exported;
  };
  Select(d, 0);
  Click(d, CBaseline::kIdExport);
  EXPECT_EQ(proposed.back(), "B11.0.xml");
  EXPECT_TRUE(BoxShown("Export complete successfully"));
  EXPECT_EQ(ReadFile(exported).substr(0, 2), "\xFF\xFE");

  d.m_onNameDialog = Type("B1 again", "2", "from the file");
  Click(d, CBaseline::kIdImport);
  ASSERT_EQ(d.List()->topLevelItemCount(), 2);
  EXPECT_FALSE(BoxShown(ResourceString(576))) << "a file of this project asks nothing";
  std::string rows = Sql("select DocName, Version from t_document where DocType = 'Baseline' and DocName <> 'DorvaneTrash' "
                         "and DocName <> 'TurnoutInfo' order by DocName");
  EXPECT_EQ(rows, "B1|1.0\nB1 again|2\n");
  EXPECT_EQ(Sql("select count(*) from t_document where DocName = 'DorvaneTrash' and Version = '" + first + "'"), "1\n");

  for (int i = 0; i < 2; ++i) {
    Select(d, 0);
    Click(d, CBaseline::kIdDelete);
  }
  EXPECT_EQ(d.List()->topLevelItemCount(), 0);
  EXPECT_EQ(Sql("select count(*) from t_document where DocType = 'Baseline' and DocName not in ('TurnoutInfo') and "
                "(Version = '" + first + "' or DocName like 'B1%')"),
            "0\n")
      << "the rows and the trash companion are gone";
}

TEST(BaselineCommand, TheMainWindowsCommandShowsOneDialog) {
  QtApartment apartment;
  DorvaneSession session;
  dorvane::testing::MessageBoxes boxes(win::IDYES);
  std::string path = (NewFolder("project") / "project.qtl").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 1});
  CDorvaneData data(session);
  ProgramRegistry registry;
  AddShellCommandRows(registry.commands);
  RegisterBaselines(registry);
  const CommandRow* row = registry.commands.Find(kManageBaselinesCommand);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->menu, "&Project");
  EXPECT_EQ(row->text, "Manage Baselines...");
  EXPECT_EQ(row->rule, CommandRule::P);

  auto frame = dorvane::testing::NewTestFrame(session, data, registry);
  ASSERT_TRUE(frame->OpenProject(path, false));
  ASSERT_FALSE(data.CreateBaseline("Shown", "1", "").empty());

  frame->RunCommand(kManageBaselinesCommand);
  auto* dialog = qobject_cast<CBaseline*>(frame->m_pBaselineWindow.data());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 1);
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
  EXPECT_EQ(frame->BaselinePaneText().toStdString(), ResourceString(293).substr(0, 18) + "Shown 1");
  frame.reset();
}

}  // namespace
}  // namespace dorvane
