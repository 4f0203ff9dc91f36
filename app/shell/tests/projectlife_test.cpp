// The main window's project open and close over the real data-access module and a fixture
// project: the project text cleaned, the tree and list pages the parts register opened, the
// broadcasts, the status check's outcome, and what a close leaves.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <QPushButton>
#include <QTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "fakepages.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/frame/dialogs.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/project/projecttext.h"
#include "shell/qtapartment.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"
#include "frametesting.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "platform/com/error.h"
#include "projectharness.h"
#include "scripthostrun.h"

namespace dorvane {
namespace {

using testing::FakeList;
using testing::RunSqlite;
using testing::FakeTree;

// Runs the frame over the real data module. The openProject and closeProject hooks are wrapped so
// that a test can see what text reached the module and how often the project was let go. Each test
// works on its own copy of the sample, so it may write to it freely.
class ProjectLifeTest : public ::testing::Test {
 protected:
  // Builds in order of dependence: the data module on the session, then the registry's handlers,
  // then the frame that takes them all. No project is open when it returns, so each test starts
  // from an empty frame.
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Shop.qtlx").string();
    // A copy of the program's sample project, as a user's project would be.
    std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", project_);
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    // The two handlers stand in for the real tree pages, one page each, which is where the two
    // left pages expected after an open come from. Only the first tree is remembered for the
    // tests.
    registry_.commands.SetHandler(32898, [this](CMainFrame& f) { f.GetLeftView()->AddSheet(Tree("Project Tree", &tree_)); });
    registry_.commands.SetHandler(32899, [](CMainFrame& f) { f.GetLeftView()->AddSheet(Tree("Member Tree")); });
    registry_.pages.requirementList = [this](CMainFrame&) {
      auto list = std::make_unique<FakeList>(2);
      // The pointer is taken before the move hands the list to the sheet. From then on list_ only
      // observes, so read it while the page is still open.
      list_ = list.get();
      return std::make_unique<SheetProperty>("Requirements", "", std::move(list), kListPage);
    };
    registry_.pages.projectOptions = [this](CMainFrame&, int page) { optionsPage_ = page; };
    auto s = dorvane::testing::TestFrameServices(session_, *data_, registry_);
    // Records the text as the frame passes it on, then opens it for real. The new-project flag is
    // ignored and false is always passed on, so tests that depend on the flag replace this hook.
    s.openProject = [this](const std::string& text, bool) {
      opened_.push_back(text);
      bool ok = data_->Open(text, false);
      // Options as the project would have stored them.
      if (ok)
        for (const auto& [key, value] : storedOptions_) session_.OptionMap[key] = value;
      return ok;
    };
    // Counts the closes that get as far as the data module. A CloseProject on a frame without a
    // project does not reach it.
    s.closeProject = [this] {
      ++closes_;
      data_->CloseProject();
    };
    frame_ = std::make_unique<CMainFrame>(std::move(s));
  }
  // The frame goes first because its services and hooks refer to the data module, and the module
  // goes before the session it was built on.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  // Makes a tree page; when out is given it receives a pointer to the tree, which the page owns.
  // That pointer is good only as long as the page is.
  static std::unique_ptr<SheetProperty> Tree(const std::string& title, FakeTree** out = nullptr) {
    auto tree = std::make_unique<FakeTree>(0x01000001);
    if (out) *out = tree.get();
    return std::make_unique<SheetProperty>(title, "", std::move(tree), kTreePage);
  }

  // Declared first, so it is constructed before the other members and destroyed after them, the
  // frame and its widgets included.
  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  dorvane::testing::DebugLines debug_;
  std::string project_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  // Both pointers stay null until an open runs the registered handlers, so a test checks them
  // after OpenProject.
  FakeTree* tree_ = nullptr;
  FakeList* list_ = nullptr;
  // Page number the frame asked the project options for; -1 means they were never asked for.
  int optionsPage_ = -1;
  int closes_ = 0;
  // Options a test wants the project to appear to have stored. Fill it before OpenProject, since
  // the open hook reads it.
  std::map<std::string, std::string> storedOptions_;
  std::vector<std::string> opened_;
};

TEST_F(ProjectLifeTest, OpenShowsTheRegisteredPagesAndCloseLeavesNoProject) {
  // The connection string has to shrink to its SRC value: "DBType=9;Connect=x;SRC=/tmp/Shop.qtlx;"
  // would be opened as "/tmp/Shop.qtlx", and that same path becomes the current project.
  ASSERT_TRUE(frame_->OpenProject("DBType=9;Connect=x;SRC=" + project_ + ";", false)) << boxes_.Shown().size();
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list here.
  EXPECT_TRUE(boxes_.Shown().empty()) << boxes_.Texts().front() << ": the fixture's status options are consistent";
  EXPECT_EQ(opened_, std::vector<std::string>{project_}) << "the SRC value is what is opened";
  EXPECT_EQ(frame_->CurrentProject(), project_);
  // One page from each of the two tree handlers, with the first one in front, and the requirement
  // list alone in the main view.
  ASSERT_EQ(frame_->GetLeftView()->PageCount(), 2);
  EXPECT_EQ(frame_->GetLeftView()->Sheets().Current(), 0);
  ASSERT_EQ(frame_->GetMainView()->PageCount(), 1);
  ASSERT_NE(tree_, nullptr);
  // Stops the test before back() could be called on an empty list. That the pages received the
  // broadcast at all shows they were added before it was sent.
  ASSERT_FALSE(tree_->received.empty());
  EXPECT_EQ(tree_->received.back().kind, 256);
  EXPECT_EQ(tree_->received.back().value, 57601);
  EXPECT_EQ(list_->received.back().value, 57601);
  EXPECT_FALSE(frame_->IsBusy());
  // This command follows the project: enabled while one is open and disabled again after the close
  // below.
  EXPECT_TRUE(frame_->StateOfCommand(32820).enabled);
  // Asks only that each line was written; the order of the lines is not checked.
  for (const char* line : {"CMainFrame::OpenProject start (newFlag = 0)", "Store file path\n", "View Project Tree\n",
                           "View Member Tree\n", "View Requirement List\n", "Do UpdateAllViews ID_FILE_OPEN\n",
                           "Setting Check\n"})
    EXPECT_TRUE(debug_.Has(line)) << line;

  // Gives the close something to clear. Without these values the checks for 0 and empty text below
  // would pass even if the close touched nothing.
  frame_->m_nClipboardElement = 0x02000001;
  frame_->m_strDragMemberName = "alice";
  frame_->SetStatusText("done");
  frame_->CloseProject(true);
  EXPECT_EQ(frame_->CurrentProject(), "");
  EXPECT_EQ(frame_->GetLeftView()->PageCount(), 0);
  EXPECT_EQ(frame_->GetMainView()->PageCount(), 0);
  EXPECT_EQ(frame_->windowTitle(), QStringLiteral("No Project - Dorvane"));
  EXPECT_EQ(frame_->StatusText(), QString());
  EXPECT_EQ(frame_->m_nClipboardElement, 0);
  EXPECT_EQ(frame_->m_strDragMemberName, "");
  EXPECT_TRUE(frame_->isEnabled());
  EXPECT_FALSE(frame_->StateOfCommand(32820).enabled);
  EXPECT_EQ(closes_, 1);
  EXPECT_TRUE(debug_.Has("CMainFrame::CloseProject start = " + project_));
  // A second close finds no current project, says so in the debug output and stops before the
  // hook, which is why closes_ stays at 1.
  frame_->CloseProject(true);
  EXPECT_TRUE(debug_.Has("CMainFrame::CloseProject m_strCurrentFilePath is empty"));
  EXPECT_EQ(closes_, 1);
}

TEST_F(ProjectLifeTest, AnEmptyInitialTypeAsksToConfigureWhenTheUserMay) {
  // The first option keeps the requirement list from opening. The second takes away the initial
  // type, which makes the status options inconsistent although the sample's own are not.
  storedOptions_ = {{"ListOpenAtProjectOpen", "FALSE"}, {"InitialType", ""}};
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  EXPECT_EQ(frame_->GetMainView()->PageCount(), 0) << "no requirement list when the option says false";
  ASSERT_FALSE(boxes_.Shown().empty());
  EXPECT_EQ(boxes_.Texts().back(), "Configure default value of status and status type.");
  // The question leads to page 2 of the project options. The open still counts as successful, so
  // the project stays current while the user configures it.
  EXPECT_EQ(optionsPage_, 2);
  EXPECT_EQ(frame_->CurrentProject(), project_);
}

TEST_F(ProjectLifeTest, TheProgramsBaseAndSampleProjectsOpenWithoutAQuestion) {
  for (const char* name : {"DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx", "DorvaneSample.qtlx"}) {
    // Each project is opened from a copy in a folder of its own, so the files in the program
    // folder are not written to.
    std::string copy = (valdo::testsupport::NewFolder("copy") / name).string();
    std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + name, copy);
    // A fresh recorder for each file, so a message is reported against the project that caused it.
    dorvane::testing::MessageBoxes boxes;
    ASSERT_TRUE(frame_->OpenProject(copy, false)) << name;
    EXPECT_TRUE(boxes.Shown().empty()) << name << ": " << boxes.Texts().front();
    frame_->CloseProject(true);
  }
}

// Files that are no project, opened as a user opens a project: each is refused with what it is,
// and left byte for byte as it was (a folder: its listing).
TEST_F(ProjectLifeTest, AFileThatIsNoProjectIsRefusedAndLeftAsItWas) {
  namespace fs = std::filesystem;
  // One kind of thing that is not a project: make puts it at the given path, and said is a part of
  // the message expected for it.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* said;
  };
  // The empty file is refused for its lack of tables and not as a foreign format, because SQLite
  // accepts a file of zero bytes as an empty database. The text file has no SQLite header and gets
  // the other message.
  const Case cases[] = {
      {"empty.qtlx", [](const fs::path& p) { valdo::testsupport::WriteFile(p, ""); },
       "is not a project file (the table t_package is missing)."},
      {"text.qtlx", [](const fs::path& p) { valdo::testsupport::WriteFile(p, "Minutes of the review\n"); },
       "is not a project file (not an SQLite database)."},
      {"folder.qtlx",
       [](const fs::path& p) {
         // The folder holds a file so that its listing has something in it that could change.
         fs::create_directory(p);
         valdo::testsupport::WriteFile(p / "inside.txt", "kept");
       },
       "is a folder, not a project file."},
      {"damaged.qtlx",
       [](const fs::path& p) {
         // 40 requirements with 4 tags each give 160 tagged values, so the index that is
         // overwritten below has real content.
         valdo::modeltool::storage::BuildFixture(p.string(), {.packages = 2, .requirements = 40,
                                                              .tagsPerRequirement = 4, .relations = 10,
                                                              .historyPerRequirement = 0});
         // The last page, an index of the tagged values, overwritten with zeros as a failed copy leaves it.
         const std::string page = RunSqlite(p.string(), "select rootpage from sqlite_master where type = 'index' and "
                                                        "tbl_name = 't_objectproperties' order by rootpage desc limit 1");
         // The page size is asked of the file, as it is a property of each SQLite database and not
         // a constant.
         const std::string size = RunSqlite(p.string(), "pragma page_size");
         // Opened for reading and writing together, because opening for output alone would
         // truncate the file and leave nothing but the zeros.
         std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
         // SQLite numbers its pages from 1, so page 5 of a database with 4096-byte pages starts at
         // (5 - 1) * 4096 = 16384.
         file.seekp((std::stoll(page) - 1) * std::stoll(size));
         const std::string zeros(std::stoul(size), '\0');
         file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
       },
       "is damaged"},
  };
  // A snapshot to compare before and after: the bytes of a file, or "name=content;" for each entry
  // of a folder. The order of a directory iterator is unspecified, which does not matter for the
  // single file put inside here.
  auto state = [](const fs::path& p) {
    if (!fs::is_directory(p)) return valdo::testsupport::ReadFile(p);
    std::string listing;
    for (const auto& entry : fs::directory_iterator(p))
      listing += entry.path().filename().string() + "=" + valdo::testsupport::ReadFile(entry.path()) + ";";
    return listing;
  };
  for (const Case& c : cases) {
    const fs::path path = valdo::testsupport::NewFolder("refused") / c.name;
    c.make(path);
    // Taken after the case is made and before the open, so any difference later comes from the
    // open.
    const std::string before = state(path);
    // Drops the messages of the case before, which could otherwise satisfy the search below.
    boxes_.Clear();
    EXPECT_FALSE(frame_->OpenProject(path.string(), false)) << c.name;
    EXPECT_EQ(frame_->CurrentProject(), "") << c.name;
    const std::vector<std::string> said = boxes_.Texts();
    // The expected words may stand in any of the messages shown, so further messages do not fail
    // the case.
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [&](const std::string& text) { return text.find(c.said) != std::string::npos; }))
        << c.name << ": " << (said.empty() ? std::string("nothing said") : said.front());
    // Compared inside EXPECT_TRUE so that a failure names the case and does not print the bytes of
    // a whole database.
    EXPECT_TRUE(state(path) == before) << c.name << " was written";
    // SQLite keeps its write-ahead log and rollback journal beside the database under these
    // endings; neither may remain after a refusal.
    EXPECT_FALSE(fs::exists(path.string() + "-wal") || fs::exists(path.string() + "-journal")) << c.name;
  }
}

// A new project made from each base as New Project makes it: its first open and close leave
// what a second one finds, so the second writes only the session's traces.
TEST_F(ProjectLifeTest, ANewProjectFromEachBaseIsWrittenOnlyByItsFirstOpen) {
  // The data object's own open, which hears that the project is new.
  auto services = dorvane::testing::TestFrameServices(session_, *data_, registry_);
  // The hooks from SetUp would hide the new-project flag. Without them closes_ and opened_ are not
  // updated, so this test does not look at them.
  services.openProject = nullptr;
  services.closeProject = nullptr;
  // The new frame is built before the assignment destroys the one from SetUp; both are built over
  // the same data module, with no project open.
  frame_ = std::make_unique<CMainFrame>(std::move(services));
  for (const char* base : {"DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx"}) {
    const std::string path = (valdo::testsupport::NewFolder("new") / "Mine.qtlx").string();
    // The target lies in a new folder because CreateNewProject refuses a file that already exists.
    ASSERT_TRUE(CreateNewProject(path, std::string(PROGRAM_FOLDER) + base)) << base;
    // The first open makes the copy a project of its own (it gives it new GUIDs).
    ASSERT_TRUE(frame_->OpenProject(path, true)) << base;
    frame_->CloseProject(true);
    // Dumped after the close, so what the close itself saves is part of the comparison. The second
    // dump is taken at the same point.
    const std::string first = testing::DumpWithoutTheSessionsTraces(path);
    ASSERT_TRUE(frame_->OpenProject(path, false)) << base;
    frame_->CloseProject(true);
    const std::string second = testing::DumpWithoutTheSessionsTraces(path);
    EXPECT_TRUE(second == first) << base << ": the second open wrote\n" << testing::Difference(first, second);
  }
}

// A new project made from the sample refers to its own rows only: every reference to a GUID of
// the sample follows the renewal, the cross references and the documents' elements among them.
TEST_F(ProjectLifeTest, ANewProjectFromTheSampleKeepsNoReferenceToTheSamplesGuids) {
  auto services = dorvane::testing::TestFrameServices(session_, *data_, registry_);
  // The flag has to reach the data module here as well, since the renewal of the GUIDs is part of
  // opening a project as new.
  services.openProject = nullptr;
  services.closeProject = nullptr;
  frame_ = std::make_unique<CMainFrame>(std::move(services));
  const std::string sample = std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx";
  const std::string path = (valdo::testsupport::NewFolder("new") / "Mine.qtlx").string();
  ASSERT_TRUE(CreateNewProject(path, sample));
  ASSERT_TRUE(frame_->OpenProject(path, true));
  frame_->CloseProject(true);

  // Splits the output of a query into a set of lines. Empty lines are dropped and repeated ones
  // merge, so "a\n\nb\na\n" gives {a, b}.
  auto lines = [](const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.insert(line);
    return out;
  };
  // Every GUID a row of these tables carries as its own, and the project's GUID. Run on the sample
  // it gives the forbidden values, and on the new project the renewed ones.
  const char* const ownGuids =
      "select tl_guid from t_object union select tl_guid from t_package union select tl_guid from t_connector "
      "union select tl_guid from t_diagram union select tl_guid from t_attribute union select tl_guid from "
      "t_objectproperties union select Value from usys_system where Property = 'ProjectGUID'";
  const std::set<std::string> old = lines(RunSqlite(sample, ownGuids));
  const std::set<std::string> renewed = lines(RunSqlite(path, ownGuids));
  // Keeps the test from passing on nothing: with an empty set, no reference could be found to name
  // a row of the sample.
  ASSERT_GT(old.size(), 30u);
  // Each row is its kind, a bar and the value, so a failure tells which table it came from. Tag
  // values are free text, so they count only when they both begin and end with a brace.
  const char* const references =
      "select 'xref client|' || Client from t_xref where Client like '{%' union all select 'xref supplier|' || "
      "Supplier from t_xref where Supplier like '{%' union all select 'document|' || ElementID from t_document "
      "where ElementID like '{%' union all select 'tag|' || Value from t_objectproperties where Value like '{%}' "
      "union all select 'connector tag|' || Value from t_connectortag where Value like '{%}'";
  const std::set<std::string> before = lines(RunSqlite(sample, references));
  size_t followed = 0;
  for (const std::string& reference : lines(RunSqlite(path, references))) {
    // Cuts at the first bar, the one the query added: "xref client|{A}" gives "{A}".
    const std::string guid = reference.substr(reference.find('|') + 1);
    EXPECT_EQ(old.count(guid), 0u) << reference << " still names a row of the sample";
    // Counts references that arrive at a row of the new project. A GUID found in neither set is
    // let through, since it does not point into the sample.
    if (renewed.count(guid)) ++followed;
  }
  // Makes sure the sample has rows of these kinds to follow. rfind with position 0 matches only at
  // the start, so it works as a prefix test.
  EXPECT_GT(std::count_if(before.begin(), before.end(),
                          [](const std::string& r) { return r.rfind("xref", 0) == 0 || r.rfind("document", 0) == 0; }),
            0)
      << "the sample has cross references and documents";
  EXPECT_GT(followed, 0u);
}

// New Project offers the kinds of project file made here, and the SysML entry still makes a
// SysML project; a typed name of a kind that cannot be made here is told and makes nothing.
TEST_F(ProjectLifeTest, NewProjectOffersOnlyTheKindsMadeHereAndItsSysMLEntryMakesASysMLProject) {
  auto services = dorvane::testing::TestFrameServices(session_, *data_, registry_);
  // New Project takes its base files from the program folder, so this test has to supply it.
  services.programFolder = PROGRAM_FOLDER;
  services.openProject = nullptr;
  services.closeProject = nullptr;
  frame_ = std::make_unique<CMainFrame>(std::move(services));
  const std::filesystem::path folder = valdo::testsupport::NewFolder("new");
  // One answer to the file dialog: the name typed, the kind chosen, whether a file comes of it,
  // and the IsSysML value the file then stores.
  struct Case {
    const char* name;
    const char* entry;  // the filter entry chosen
    bool made;
    const char* isSysML;
  } cases[] = {
      {"Plain.qtlx", "Project File (*.qtlx)", true, ""},
      {"Modelled.qtlx", "SysML Project File (*.qtlx)", true, "true"},
      {"Other.tlpx", "SysML Project File (*.qtlx)", false, ""},
  };
  // The project made in one turn is still open when the next begins, so New Project is also tried
  // with a project open.
  for (const Case& c : cases) {
    const std::string path = (folder / c.name).string();
    QStringList offered;
    boxes_.Clear();
    // The command does not return while its dialog is open, so the user's part is played from a
    // timer that fires inside the dialog's event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QFileDialog* d = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) d = f;
      // The dialog is not up yet; the next tick looks again.
      if (!d) return;
      // Stopped before the dialog is used, so that a tick during the click cannot answer a second
      // time.
      poll.stop();
      offered = d->nameFilters();
      // The user picks the entry in the list of kinds, types the name and presses Save.
      auto* kinds = d->findChild<QComboBox*>("fileTypeCombo");
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      auto* buttons = d->findChild<QDialogButtonBox*>("buttonBox");
      ASSERT_TRUE(kinds && name && buttons);
      kinds->setCurrentIndex(kinds->findText(QString::fromUtf8(c.entry)));
      // setCurrentIndex does not emit activated, the signal by which the dialog learns that the
      // user chose another kind, so it is emitted here.
      emit kinds->activated(kinds->currentIndex());
      name->setText(QString::fromStdString(path));
      QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    poll.start(20);
    // Returns once the dialog is closed and the command has finished, so the results can be
    // checked straight after.
    frame_->RunCommand(32904);
    // Needed when no dialog appeared and the timer is still running; offered is then empty and the
    // next check fails.
    poll.stop();
    EXPECT_EQ(offered, (QStringList{"Project File (*.qtlx)", "SysML Project File (*.qtlx)"})) << c.name;
    EXPECT_EQ(std::filesystem::exists(path), c.made) << c.name;
    if (c.made) {
      EXPECT_EQ(frame_->CurrentProject(), path);
      EXPECT_EQ(RunSqlite(path, "select Value from t_objectproperties where Property = 'IsSysML'"), c.isSysML) << c.name;
      EXPECT_TRUE(boxes_.Shown().empty()) << c.name;
    } else {
      // The refusal is a single message, and the check above has already shown that no file was
      // made.
      ASSERT_EQ(boxes_.Texts().size(), 1u) << c.name;
      EXPECT_NE(boxes_.Texts()[0].find("(.tlpx) cannot be made here"), std::string::npos) << boxes_.Texts()[0];
    }
  }
  frame_->CloseProject(true);
}

// Copy Base Project answers a typed name of a kind that cannot be made here, and its Browse
// buttons offer only the kind made here.
TEST_F(ProjectLifeTest, CopyBaseProjectRefusesAKindNotMadeHere) {
  const std::filesystem::path folder = valdo::testsupport::NewFolder("copybase");
  CNewProjectDialog dialog(PROGRAM_FOLDER, 1628, nullptr);
  // The dialog's fields are found by their control numbers, which serve as object names.
  auto* newFile = dialog.findChild<QLineEdit*>("1003");
  auto* baseFile = dialog.findChild<QLineEdit*>("1007");
  ASSERT_TRUE(newFile && baseFile);
  baseFile->setText(QString::fromStdString(std::string(PROGRAM_FOLDER) + "DorvaneBase.qtlx"));
  newFile->setText(QString::fromStdString((folder / "Mine.tlpx").string()));
  boxes_.Clear();
  // TryAccept is called directly, so the dialog's answer is checked without showing it.
  EXPECT_FALSE(dialog.TryAccept());
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_NE(boxes_.Texts()[0].find("(.tlpx) cannot be made here"), std::string::npos) << boxes_.Texts()[0];
  // Only the ending changes from .tlpx to .qtlx, so the ending alone accounts for the refusal
  // before and the acceptance now.
  newFile->setText(QString::fromStdString((folder / "Mine.qtlx").string()));
  boxes_.Clear();
  EXPECT_TRUE(dialog.TryAccept()) << ::testing::PrintToString(boxes_.Texts());
  EXPECT_EQ(dialog.NewFilePath(), (folder / "Mine.qtlx").string());

  QStringList offered;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) {
        poll.stop();
        offered = f->nameFilters();
        // Rejecting the file dialog ends its event loop, and only then does the click on Browse
        // below return.
        f->reject();
      }
  });
  poll.start(20);
  QTest::mouseClick(dialog.findChild<QPushButton*>("1041"), Qt::LeftButton);
  poll.stop();
  EXPECT_EQ(offered, QStringList{"Project File (*.qtlx)"});
}

TEST_F(ProjectLifeTest, AFailedOpenClosesWhatWasOpenedAndKeepsNoProject) {
  // Nothing exists at this path, so the module's Open reports failure. The frame still calls the
  // close hook once, so a partly opened project would be let go too.
  std::string missing = project_ + ".gone";
  EXPECT_FALSE(frame_->OpenProject(missing, false));
  EXPECT_EQ(frame_->CurrentProject(), "");
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(frame_->GetLeftView()->PageCount(), 0);
  EXPECT_FALSE(frame_->IsBusy());
}

TEST_F(ProjectLifeTest, TheConnectDialogOpensAProjectOnADatabaseServer) {
  // A connection string and not a path; the fixture builder takes either, as the damaged-file case
  // passes it a path.
  const std::string server = valdo::testsupport::PgServer::Get().NewProject("connect");
  valdo::modeltool::storage::BuildFixture(server, {.packages = 2, .requirements = 3, .relations = 0});
  // The user types the connection string into the dialog and presses OK.
  int answered = 0;
  // Starts as true, so the check below fails if the dialog never came up and the value was never
  // read.
  bool okWhileEmpty = true;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CConnectRepository*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // The timer goes on ticking until the command returns, so a second dialog would be answered
    // too and show up as a count of 2.
    ++answered;
    // Read before the text is entered, as this is the only moment the field is still empty.
    okWhileEmpty = dialog->OkButton()->isEnabled();
    dialog->Combo()->setEditText(QString::fromStdString(server));
    dialog->OkButton()->click();
  });
  user.start(50);
  frame_->RunCommand(32825);
  user.stop();
  EXPECT_EQ(answered, 1);
  EXPECT_FALSE(okWhileEmpty) << "OK waits for a connection string";
  // A server string is passed on whole, unlike the file form, which is cut down to its path.
  ASSERT_EQ(opened_, std::vector<std::string>{server});
  EXPECT_EQ(frame_->CurrentProject(), server);
  // The fixture stores no status defaults: the one question a project without them asks.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Configure default value of status and status type."});
  EXPECT_EQ(frame_->GetLeftView()->PageCount(), 2);
  EXPECT_EQ(frame_->GetMainView()->PageCount(), 1);
  EXPECT_TRUE(debug_.Has("Do UpdateAllViews ID_FILE_OPEN\n"));
  // Checked before the close below, after which there is no project to read from.
  ASSERT_TRUE(data_->m_pRootPackage) << "the library read the project's tree from the server";
  frame_->CloseProject(true);
  EXPECT_EQ(frame_->CurrentProject(), "");
}

TEST_F(ProjectLifeTest, ACancelledConnectDialogKeepsTheOpenProject) {
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    // Leaves the dialog as Cancel does. The open project may be closed only once a new one has
    // been chosen, hence no call of the close hook.
    if (auto* dialog = qobject_cast<CConnectRepository*>(QApplication::activeModalWidget())) dialog->reject();
  });
  user.start(50);
  frame_->RunCommand(32825);
  user.stop();
  EXPECT_EQ(frame_->CurrentProject(), project_);
  EXPECT_EQ(closes_, 0);
}

TEST_F(ProjectLifeTest, ARefusedSysMLSwitchLeavesAnInitialTypeTheNextOpenFinds) {
  using dorvane::testing::Sqlite;
  using dorvane::testing::StoredOption;
  // The library keys types without regard to case: the SysML "requirement" cannot be made.
  Sqlite(project_, "delete from t_requiretypes");
  Sqlite(project_, "insert into t_requiretypes(Requirement, Description) values('Requirement', '')");
  // Removes the stored value first, so that the insert below leaves exactly one InitialType.
  Sqlite(project_, "delete from t_objectproperties where Property = 'InitialType'");
  Sqlite(project_, "insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) select Object_ID, "
                   "'InitialType', 'Requirement', '{5A1B0C2D-0000-4000-8000-000000000001}' from t_object "
                   "where Name = '##DorvaneInfo##'");
  // Confirms that the statements took effect; the insert adds no row if the object it selects is
  // not there.
  ASSERT_EQ(StoredOption(project_, "InitialType"), "Requirement");
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  ASSERT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  // The refusal is both a false result and one message, compared by its beginning only because the
  // rest is the library's own text.
  EXPECT_FALSE(data_->SetupSysMLRequirementTypes(false));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0].rfind("Error occurred.(", 0), 0u) << boxes_.Texts()[0];
  frame_->CloseProject(true);
  // Read from the file after the close, so it shows what the refused switch and the close together
  // left behind.
  EXPECT_EQ(StoredOption(project_, "InitialType"), "Requirement");
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  // Still the one message from the switch. A second would be the question to configure, which an
  // initial type unknown to the project brings up.
  EXPECT_EQ(boxes_.Texts().size(), 1u) << "no question to configure: " << boxes_.Texts().back();
  EXPECT_EQ(optionsPage_, -1);
  frame_->CloseProject(true);
}

// The desktop's store of recently used files, private to the test.
class RecentDocumentsTest : public ProjectLifeTest {
 protected:
  // Points the desktop's data folder at a private one, so the user's own list of recent files is
  // not touched. An unset variable is remembered as an empty string.
  void SetUp() override {
    ProjectLifeTest::SetUp();
    folder_ = valdo::testsupport::NewFolder("data");
    previous_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    // A variable that was unset comes back empty, which the XDG base directory rules treat the
    // same as unset.
    setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    ProjectLifeTest::TearDown();
  }
  std::filesystem::path Store() const { return folder_ / "recently-used.xbel"; }
  // The files of the store's entries, and the names of the applications that used them.
  std::vector<std::pair<std::string, std::string>> Entries() const {
    // Reads the bookmarks in file order. Each application found goes to the bookmark read last, so
    // an entry used by several programs keeps the name of the last one.
    QFile file(QString::fromStdString(Store().string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&file);
    std::vector<std::pair<std::string, std::string>> entries;
    // A parse error also ends the loop, so the entries read so far are returned and the check
    // after the loop reports the damage.
    while (!r.atEnd()) {
      if (r.readNext() != QXmlStreamReader::StartElement) continue;
      if (r.name() == QLatin1String("bookmark"))
        entries.emplace_back(r.attributes().value(QLatin1String("href")).toString().toStdString(), "");
      // name() leaves out the namespace prefix, so this matches bookmark:application. The
      // enclosing bookmark:applications is a different name and is passed over.
      if (r.name() == QLatin1String("application") && !entries.empty())
        entries.back().second = r.attributes().value(QLatin1String("name")).toString().toStdString();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return entries;
  }
  std::string Href(const std::string& path) const {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
  }

  std::filesystem::path folder_;
  std::string previous_;
};

TEST_F(RecentDocumentsTest, TheOpenedFileGoesInWithoutItsLoginFieldsAndAServerStringNever) {
  valdo::testsupport::WriteFile(
      Store(),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
      "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "<bookmark href=\"file:///home/me/notes.txt\" added=\"2026-01-01T00:00:00Z\" modified=\"2026-01-01T00:00:00Z\" "
      "visited=\"2026-01-01T00:00:00Z\"><info><metadata owner=\"http://freedesktop.org\"><mime:mime-type "
      "type=\"text/plain\"/><bookmark:applications><bookmark:application name=\"editor\" exec=\"'editor %u'\" "
      "modified=\"2026-01-01T00:00:00Z\" count=\"3\"/></bookmark:applications></metadata></info></bookmark>\n"
      "</xbel>\n");
  // Three additions: the file with login fields, a named server connection, and the plain file.
  // The first and last must fall together into one entry and the middle one must add none.
  frame_->AddToRecentFileList(project_ + ";User=dave;Password=s3cret");
  frame_->AddToRecentFileList(
      "Sales --- DBType=4;Connect=Provider=PostgreSQL OLE DB Provider;Data Source=/s;Database=d;User ID=u;"
      "Password=db-secret;");
  frame_->AddToRecentFileList(project_);
  const std::string xbel = valdo::testsupport::ReadFile(Store());
  for (const char* absent : {"s3cret", "User=", "Password", "db-secret", "Sales", "Connect"})
    EXPECT_EQ(xbel.find(absent), std::string::npos) << absent << "\n" << xbel;
  const std::string program = QCoreApplication::applicationName().toStdString();
  // The entry that was there stays first and the project follows once, under this program's name.
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, std::string>>{{"file:///home/me/notes.txt", "editor"},
                                                                        {Href(project_), program}}));
  EXPECT_NE(xbel.find("count=\"3\""), std::string::npos) << "another program's entry stays as it stands";
}

TEST_F(RecentDocumentsTest, AStoreThatIsNoBookmarkFileIsStartedAnew) {
  // Three kinds of damage: no XML at all, well-formed XML with another root element, and a
  // bookmark file cut off in the middle.
  for (const char* damaged : {"not a bookmark file", "<?xml version=\"1.0\"?><other/>", "<xbel><bookmark href="}) {
    valdo::testsupport::WriteFile(Store(), damaged);
    frame_->AddToRecentFileList(project_);
    EXPECT_EQ(Entries().size(), 1u) << damaged;
    // Ends the test before the first entry is read from an empty list.
    ASSERT_FALSE(Entries().empty());
    EXPECT_EQ(Entries()[0].first, Href(project_)) << damaged;
  }
  std::filesystem::remove(Store());
  frame_->AddToRecentFileList(project_);
  EXPECT_EQ(Entries().size(), 1u) << "a missing store is made";
}

// A call into the library that fails as a call during the open or the close: the window stays,
// shows the failure, and the library lets the project go.
TEST(ProjectLifeLibraryError, AFailedLibraryCallIsShownAndTheProjectClosedInTheLibrary) {
  QtApartment apartment;
  dorvane::testing::MessageBoxes boxes;
  dorvane::testing::DebugLines debug;
  const std::string project = (valdo::testsupport::NewFolder("project") / "Shop.qtlx").string();
  std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", project);
  dorvane::testing::DataHarness h;
  ProgramRegistry registry;
  AddShellCommandRows(registry.commands);
  auto frame = dorvane::testing::NewTestFrame(h.session, *h.data, registry);
  // Makes one library call throw in the middle of the open, after which the frame has to undo what
  // was already done.
  h.manager->onGetTermList = []() -> valdo::com::ComPtr<tessaly::_TermList> {
    throw valdo::com::Error(valdo::com::E_FAIL, "the glossary cannot be read");
  };
  // Starts as true, so the false checked below can only come from OpenProject returning it.
  bool opened = true;
  EXPECT_NO_THROW(opened = frame->OpenProject(project, false));
  EXPECT_FALSE(opened);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Error occurred.(the glossary cannot be read)"});
  EXPECT_EQ(debug.Containing("CMainFrame::OpenProject catch [").size(), 1u);
  // The frame reported a failure, but the library may already hold the file, so its own
  // CloseProject must have been called.
  EXPECT_GE(h.manager->Count("CloseProject"), 1);
  EXPECT_FALSE(h.data->m_pRootPackage);
  EXPECT_EQ(frame->CurrentProject(), "");
  EXPECT_FALSE(frame->IsBusy());
  // Another process opens the project.
  const std::filesystem::path script = valdo::testsupport::NewFolder("script") / "open.txt";
  valdo::testsupport::WriteFile(script, "let r = CreateObject(\"TL.Repository\")\nassert r.OpenFile(arg(1))\n"
                                        "print \"opened\"\nr.Exit\n");
  // The script prints only after its assert on OpenFile has passed, so this exact output shows
  // that the failed open no longer holds the file.
  EXPECT_EQ(tessaly::testing::RunScriptHost(SCRIPTHOST_PATH, {script.string(), project}), "opened\n");

  // Lets the library answer normally again, so the same frame can show that it still opens the
  // project after the failure.
  h.manager->onGetTermList = nullptr;
  ASSERT_TRUE(frame->OpenProject(project, false)) << boxes.Texts().back();
  h.manager->onSaveSetting = []() -> bool { throw valdo::com::Error(valdo::com::E_FAIL, "the settings cannot be saved"); };
  // The failed open has already added to this count, so only the growth from here on belongs to
  // the close.
  const int closesBefore = h.manager->Count("CloseProject");
  EXPECT_NO_THROW(frame->CloseProject(true));
  EXPECT_EQ(boxes.Texts().back(), "Error occurred.(the settings cannot be saved)");
  EXPECT_EQ(debug.Containing("CMainFrame::CloseProject catch [").size(), 1u);
  EXPECT_GT(h.manager->Count("CloseProject"), closesBefore);
  // The close goes through even though saving the settings failed: the error is shown, but the
  // project does not stay current.
  EXPECT_EQ(frame->CurrentProject(), "");
  h.manager->onSaveSetting = nullptr;
  EXPECT_TRUE(frame->OpenProject(project, false)) << "the library let the project go";
  frame->CloseProject(true);
}

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

// The sample as a user finds it: a new requirement continues its IDs.
TEST(SampleProject, ANewRequirementContinuesTheSamplesIds) {
  QtApartment apartment;
  DorvaneSession session;
  dorvane::testing::MessageBoxes boxes;
  const std::string path = (valdo::testsupport::NewFolder("sample") / "Sample.qtlx").string();
  std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", path);
  CDorvaneData data(session);
  data.LoadAppSettings();
  ASSERT_TRUE(data.Open(path, false)) << data.GetLastError();
  auto children = data.GetRootPackage()->GetChildList();
  valdo::com::ComPtr<tessaly::_Package> package;
  // Takes the first child of the root that is a package. As gives a null pointer for any other
  // type, which keeps the loop going, and a null list skips it.
  for (int32_t i = 0; children && i < children->Count() && !package; ++i)
    package = children->GetAt(i).As<tessaly::_Package>();
  ASSERT_TRUE(package);
  auto made = package->GetChildList()->AddNew(tessaly::TypeRequirement).As<tessaly::_Requirement>();
  ASSERT_TRUE(made);
  made->put_Name("One more");
  // The check below comes after this save, and the save's own error text is shown if it fails.
  ASSERT_TRUE(made->UpdateWithRelation(false)) << made->GetLastError();
  // Depends on what the sample holds: REQ00031 is the number after REQ00030, so adding
  // requirements to the sample moves it.
  EXPECT_EQ(made->GetAttributeString(177), "REQ00031");
  data.CloseProject();
}

}  // namespace
}  // namespace dorvane
