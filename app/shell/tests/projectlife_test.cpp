// The main window's project open and close over the real data-access module and a fixture
// project: the project text cleaned, the tree and list pages the parts register opened, the
// broadcasts, the status check's outcome, and what a close leaves.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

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

namespace dorvane {
namespace {

using testing::FakeList;
using testing::RunSqlite;
using testing::FakeTree;

class ProjectLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Shop.qtlx").string();
    // A copy of the program's sample project, as a user's project would be.
    std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", project_);
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    registry_.commands.SetHandler(32898, [this](CMainFrame& f) { f.GetLeftView()->AddSheet(Tree("Project Tree", &tree_)); });
    registry_.commands.SetHandler(32899, [](CMainFrame& f) { f.GetLeftView()->AddSheet(Tree("Member Tree")); });
    registry_.pages.requirementList = [this](CMainFrame&) {
      auto list = std::make_unique<FakeList>(2);
      list_ = list.get();
      return std::make_unique<SheetProperty>("Requirements", "", std::move(list), kListPage);
    };
    registry_.pages.projectOptions = [this](CMainFrame&, int page) { optionsPage_ = page; };
    auto s = dorvane::testing::TestFrameServices(session_, *data_, registry_);
    s.openProject = [this](const std::string& text, bool) {
      opened_.push_back(text);
      bool ok = data_->Open(text, false);
      // Options as the project would have stored them.
      if (ok)
        for (const auto& [key, value] : storedOptions_) session_.OptionMap[key] = value;
      return ok;
    };
    s.closeProject = [this] {
      ++closes_;
      data_->CloseProject();
    };
    frame_ = std::make_unique<CMainFrame>(std::move(s));
  }
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  static std::unique_ptr<SheetProperty> Tree(const std::string& title, FakeTree** out = nullptr) {
    auto tree = std::make_unique<FakeTree>(0x01000001);
    if (out) *out = tree.get();
    return std::make_unique<SheetProperty>(title, "", std::move(tree), kTreePage);
  }

  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  dorvane::testing::DebugLines debug_;
  std::string project_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  FakeTree* tree_ = nullptr;
  FakeList* list_ = nullptr;
  int optionsPage_ = -1;
  int closes_ = 0;
  std::map<std::string, std::string> storedOptions_;
  std::vector<std::string> opened_;
};

TEST_F(ProjectLifeTest, OpenShowsTheRegisteredPagesAndCloseLeavesNoProject) {
  ASSERT_TRUE(frame_->OpenProject("DBType=9;Connect=x;SRC=" + project_ + ";", false)) << boxes_.Shown().size();
  EXPECT_TRUE(boxes_.Shown().empty()) << boxes_.Texts().front() << ": the fixture's status options are consistent";
  EXPECT_EQ(opened_, std::vector<std::string>{project_}) << "the SRC value is what is opened";
  EXPECT_EQ(frame_->CurrentProject(), project_);
  ASSERT_EQ(frame_->GetLeftView()->PageCount(), 2);
  EXPECT_EQ(frame_->GetLeftView()->Sheets().Current(), 0);
  ASSERT_EQ(frame_->GetMainView()->PageCount(), 1);
  ASSERT_NE(tree_, nullptr);
  ASSERT_FALSE(tree_->received.empty());
  EXPECT_EQ(tree_->received.back().kind, 256);
  EXPECT_EQ(tree_->received.back().value, 57601);
  EXPECT_EQ(list_->received.back().value, 57601);
  EXPECT_FALSE(frame_->IsBusy());
  EXPECT_TRUE(frame_->StateOfCommand(32820).enabled);
  for (const char* line : {"CMainFrame::OpenProject start (newFlag = 0)", "Store file path\n", "View Project Tree\n",
                           "View Member Tree\n", "View Requirement List\n", "Do UpdateAllViews ID_FILE_OPEN\n",
                           "Setting Check\n"})
    EXPECT_TRUE(debug_.Has(line)) << line;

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
  frame_->CloseProject(true);
  EXPECT_TRUE(debug_.Has("CMainFrame::CloseProject m_strCurrentFilePath is empty"));
  EXPECT_EQ(closes_, 1);
}

TEST_F(ProjectLifeTest, AnEmptyInitialTypeAsksToConfigureWhenTheUserMay) {
  storedOptions_ = {{"ListOpenAtProjectOpen", "FALSE"}, {"InitialType", ""}};
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  EXPECT_EQ(frame_->GetMainView()->PageCount(), 0) << "no requirement list when the option says false";
  ASSERT_FALSE(boxes_.Shown().empty());
  EXPECT_EQ(boxes_.Texts().back(), "Configure default value of status and status type.");
  EXPECT_EQ(optionsPage_, 2);
  EXPECT_EQ(frame_->CurrentProject(), project_);
}

TEST_F(ProjectLifeTest, TheProgramsBaseAndSampleProjectsOpenWithoutAQuestion) {
  for (const char* name : {"DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx", "DorvaneSample.qtlx"}) {
    std::string copy = (valdo::testsupport::NewFolder("copy") / name).string();
    std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + name, copy);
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
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* said;
  };
  const Case cases[] = {
      {"empty.qtlx", [](const fs::path& p) { valdo::testsupport::WriteFile(p, ""); },
       "is not a project file (the table t_package is missing)."},
      {"text.qtlx", [](const fs::path& p) { valdo::testsupport::WriteFile(p, "Minutes of the review\n"); },
       "is not a project file (not an SQLite database)."},
      {"folder.qtlx",
       [](const fs::path& p) {
         fs::create_directory(p);
         valdo::testsupport::WriteFile(p / "inside.txt", "kept");
       },
       "is a folder, not a project file."},
      {"damaged.qtlx",
       [](const fs::path& p) {
         valdo::modeltool::storage::BuildFixture(p.string(), {.packages = 2, .requirements = 40,
                                                              .tagsPerRequirement = 4, .relations = 10,
                                                              .historyPerRequirement = 0});
         // The last page, an index of the tagged values, overwritten with zeros as a failed copy leaves it.
         const std::string page = RunSqlite(p.string(), "select rootpage from sqlite_master where type = 'index' and "
                                                        "tbl_name = 't_objectproperties' order by rootpage desc limit 1");
         const std::string size = RunSqlite(p.string(), "pragma page_size");
         std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp((std::stoll(page) - 1) * std::stoll(size));
         const std::string zeros(std::stoul(size), '\0');
         file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
       },
       "is damaged"},
  };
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
    const std::string before = state(path);
    boxes_.Clear();
    EXPECT_FALSE(frame_->OpenProject(path.string(), false)) << c.name;
    EXPECT_EQ(frame_->CurrentProject(), "") << c.name;
    const std::vector<std::string> said = boxes_.Texts();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [&](const std::string& text) { return text.find(c.said) != std::string::npos; }))
        << c.name << ": " << (said.empty() ? std::string("nothing said") : said.front());
    EXPECT_TRUE(state(path) == before) << c.name << " was written";
    EXPECT_FALSE(fs::exists(path.string() + "-wal") || fs::exists(path.string() + "-journal")) << c.name;
  }
}

// A new project made from each base as New Project makes it: its first open and close leave
// what a second one finds, so the second writes only the session's traces.
TEST_F(ProjectLifeTest, ANewProjectFromEachBaseIsWrittenOnlyByItsFirstOpen) {
  // The data object's own open, which hears that the project is new.
  auto services = dorvane::testing::TestFrameServices(session_, *data_, registry_);
  services.openProject = nullptr;
  services.closeProject = nullptr;
  frame_ = std::make_unique<CMainFrame>(std::move(services));
  for (const char* base : {"DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx"}) {
    const std::string path = (valdo::testsupport::NewFolder("new") / "Mine.qtlx").string();
    ASSERT_TRUE(CreateNewProject(path, std::string(PROGRAM_FOLDER) + base)) << base;
    // The first open makes the copy a project of its own (it gives it new GUIDs).
    ASSERT_TRUE(frame_->OpenProject(path, true)) << base;
    frame_->CloseProject(true);
    const std::string first = testing::DumpWithoutTheSessionsTraces(path);
    ASSERT_TRUE(frame_->OpenProject(path, false)) << base;
    frame_->CloseProject(true);
    const std::string second = testing::DumpWithoutTheSessionsTraces(path);
    EXPECT_TRUE(second == first) << base << ": the second open wrote\n" << testing::Difference(first, second);
  }
}

TEST_F(ProjectLifeTest, AFailedOpenClosesWhatWasOpenedAndKeepsNoProject) {
  std::string missing = project_ + ".gone";
  EXPECT_FALSE(frame_->OpenProject(missing, false));
  EXPECT_EQ(frame_->CurrentProject(), "");
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(frame_->GetLeftView()->PageCount(), 0);
  EXPECT_FALSE(frame_->IsBusy());
}

TEST_F(ProjectLifeTest, TheConnectDialogOpensAProjectOnADatabaseServer) {
  const std::string server = valdo::testsupport::PgServer::Get().NewProject("connect");
  valdo::modeltool::storage::BuildFixture(server, {.packages = 2, .requirements = 3, .relations = 0});
  // The user types the connection string into the dialog and presses OK.
  int answered = 0;
  bool okWhileEmpty = true;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CConnectRepository*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++answered;
    okWhileEmpty = dialog->OkButton()->isEnabled();
    dialog->Combo()->setEditText(QString::fromStdString(server));
    dialog->OkButton()->click();
  });
  user.start(50);
  frame_->RunCommand(32825);
  user.stop();
  EXPECT_EQ(answered, 1);
  EXPECT_FALSE(okWhileEmpty) << "OK waits for a connection string";
  ASSERT_EQ(opened_, std::vector<std::string>{server});
  EXPECT_EQ(frame_->CurrentProject(), server);
  // The fixture stores no status defaults: the one question a project without them asks.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Configure default value of status and status type."});
  EXPECT_EQ(frame_->GetLeftView()->PageCount(), 2);
  EXPECT_EQ(frame_->GetMainView()->PageCount(), 1);
  EXPECT_TRUE(debug_.Has("Do UpdateAllViews ID_FILE_OPEN\n"));
  ASSERT_TRUE(data_->m_pRootPackage) << "the library read the project's tree from the server";
  frame_->CloseProject(true);
  EXPECT_EQ(frame_->CurrentProject(), "");
}

TEST_F(ProjectLifeTest, ACancelledConnectDialogKeepsTheOpenProject) {
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<CConnectRepository*>(QApplication::activeModalWidget())) dialog->reject();
  });
  user.start(50);
  frame_->RunCommand(32825);
  user.stop();
  EXPECT_EQ(frame_->CurrentProject(), project_);
  EXPECT_EQ(closes_, 0);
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
  for (int32_t i = 0; children && i < children->Count() && !package; ++i)
    package = children->GetAt(i).As<tessaly::_Package>();
  ASSERT_TRUE(package);
  auto made = package->GetChildList()->AddNew(tessaly::TypeRequirement).As<tessaly::_Requirement>();
  ASSERT_TRUE(made);
  made->put_Name("One more");
  ASSERT_TRUE(made->UpdateWithRelation(false)) << made->GetLastError();
  EXPECT_EQ(made->GetAttributeString(177), "REQ00031");
  data.CloseProject();
}

}  // namespace
}  // namespace dorvane
