// CDorvaneData::Open over the real module and fixture projects: the failure rows of the open,
// the set-up of a missing information package, and the settings an open brings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "data/columns/multilanguagesettings.h"
#include "data/logintime.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "modeltool/security.h"
#include "modeltool/tool_registry.h"
#include "platform/win/file_attributes.h"
#include "platform/win/registry.h"
#include "projectharness.h"
#include "resources/stringtable.h"

using namespace dorvane;
using namespace dorvane::testing;
namespace com = valdo::com;
namespace fs = std::filesystem;
namespace registry = valdo::win::registry;
namespace tool = valdo::modeltool;
using valdo::win::Hive;

namespace {

// The tool's build the module reports while the scope lives (read when a manager starts).
class ToolBuild {
 public:
  // A build of 0 sets nothing, so the module's default stands. The build has to be set before a
  // DataHarness is made, since the harness constructor starts the manager that reads it.
  explicit ToolBuild(int build) {
    if (build) setenv(tool::kLibraryVersionVariable, std::to_string(build).c_str(), 1);
  }
  // Unsets the variable instead of restoring an earlier value, so nested scopes would not work:
  // the inner one would end the outer one's build as well.
  ~ToolBuild() { unsetenv(tool::kLibraryVersionVariable); }
};

// A UTF-16LE shortcut file naming the target.
std::string WriteShortcut(const fs::path& at, const std::string& target) {
  // The string to open sits behind the "TLConnectString:" key on a line ended by CR LF; the open
  // has to find the target in this line.
  std::string line = "TLConnectString:" + target + "\r\n";
  std::string bytes;
  // Each char becomes a two-byte unit, low byte first: 'T' gives 54 00. That is right for ASCII
  // only, so the target path must hold no other characters. No byte order mark is written.
  for (char c : line) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  valdo::testsupport::WriteFile(at, bytes);
  return at.string();
}

// ---- The failure rows of the open --------------------------------------------------------

struct OpenRow {
  // Also becomes the last part of the generated test's name, so it has to be unique and made of
  // letters, digits and underscores.
  const char* name;
  int toolBuild;  // 0: the module's default
  // Makes the project; answers the string to open and the new-project flag.
  std::function<std::pair<std::string, bool>(DataHarness&)> prepare;
  // What Open must return. A false here can go with libraryOpens true, as in the trash package
  // row, where the open fails after the library has done its part.
  bool result;
  const char* message;  // the first message shown begins so; nullptr: none
  bool libraryOpens;    // OpenProjectWithDialog was called by this open
  // Runs after the common checks and before the closing CloseProject, so it sees the state Open
  // left behind. A null function means the row has nothing more to check.
  std::function<void(DataHarness&, const DebugLines&)> check;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

// Hooks that a row puts on h.manager last as long as that row's harness. Every row gets a new one,
// so nothing has to be put back for the next row.
const OpenRow kOpenRows[] = {
    {"open_while_open", 0,
     [](DataHarness& h) {
       // The first project is opened here, before the test body creates its DebugLines, so only
       // the second, refused open could add lines to that log.
       std::string path = NewFixture("first");
       EXPECT_TRUE(h.data->Open(path, false));
       h.manager->calls.clear();
       return std::pair(NewFixture("second"), false);
     },
     false, nullptr, false,
     [](DataHarness& h, const DebugLines& log) {
       // Even the start line is absent: the refusal comes before the open logs anything. The root
       // package and the single title still belong to the first project.
       EXPECT_TRUE(log.Containing("CDorvaneData::Open start").empty());
       EXPECT_TRUE(h.data->m_pRootPackage);
       EXPECT_EQ(h.shell.titles, std::vector<std::string>{"first.qtl"});
     }},
    {"new_connection_string", 0,
     [](DataHarness&) {
       // A connection string flagged as a new project. It ends with the same message as a .qtl
       // copy on build 1620, and in both rows the library's open is never reached.
       return std::pair(std::string("Team --- DBType=4;Connect=Provider=MSDASQL.1;Password=secret;Data Source=team"),
                        true);
     },
     false, "GUID initialization failed.", false,
     [](DataHarness&, const DebugLines& log) {
       EXPECT_TRUE(log.Containing("secret").empty()) << "the password never reaches the log";
     }},
    {"new_qtl_on_1620", 1620, [](DataHarness&) { return std::pair(NewFixture("copy"), true); }, false,
     "GUID initialization failed.", false, nullptr},
    {"dve_on_1600", 1600,
     [](DataHarness&) {
       std::string path = NewFixture("old");
       // The upper-case ending makes the row also prove that the DVE test ignores case; the row
       // for build 1599 uses the lower-case form. The two builds stand on either side of the
       // limit: 1600 refuses, 1599 opens.
       fs::path dve = fs::path(path).replace_extension(".DVE");
       fs::rename(path, dve);
       return std::pair(dve.string(), false);
     },
     false, "Can't Open DVE files with TL version 16 or later.", false, nullptr},
    {"dve_on_1599", 1599,
     [](DataHarness&) {
       std::string path = NewFixture("old");
       fs::path dve = fs::path(path).replace_extension(".dve");
       fs::rename(path, dve);
       return std::pair(dve.string(), false);
     },
     true, nullptr, true, nullptr},
    {"trash_package_missing", 0,
     [](DataHarness& h) {
       // An empty pointer stands for a project without a trash package. The library's own open has
       // already succeeded by then, which is why this row expects libraryOpens to be true.
       h.manager->onGetTrashPackage = [] { return com::ComPtr<tessaly::_Package>(); };
       return std::pair(NewFixture("notrash"), false);
     },
     false, "Can't Get Trash Package.(", true,
     [](DataHarness& h, const DebugLines& log) {
       EXPECT_FALSE(log.Containing("Can't Get Trash Package.(").empty());
       EXPECT_TRUE(h.data->m_pRootPackage) << "held until CloseProject";
       // The steps depend on each other: the failed open keeps its root package, that root blocks
       // the next open, CloseProject drops it, and with the hook removed the real trash package is
       // found again. The last project stays open for the test body to close.
       EXPECT_FALSE(h.data->Open(NewFixture("next"), false)) << "the held root refuses the next open";
       h.data->CloseProject();
       EXPECT_FALSE(h.data->m_pRootPackage);
       h.manager->onGetTrashPackage = nullptr;
       EXPECT_TRUE(h.data->Open(NewFixture("after"), false));
     }},
    {"remark_after_open", 0,
     [](DataHarness& h) {
       // A good open that leaves a remark other than the missing information package.
       auto opened = std::make_shared<bool>(false);
       // The flag is held by a shared_ptr because both hooks outlive this function: they run
       // later, inside Open, when the locals of prepare are gone. Capturing h by reference is
       // fine, as the harness lives in the test body.
       h.manager->onOpenProjectWithDialog = [&h, opened](const std::string& s) {
         *opened = h.manager->Real().OpenProjectWithDialog(s);
         return *opened;
       };
       // Gives the remark once, on the first question after a successful open, and clears the
       // flag; earlier and later questions go to the real manager. Without the reset every later
       // GetLastError would report MSG:333.
       h.manager->onGetLastError = [&h, opened] {
         if (*opened) {
           *opened = false;
           return std::string("MSG:333");
         }
         return h.manager->Real().GetLastError();
       };
       return std::pair(NewFixture("remark"), false);
     },
     true, nullptr, true,
     [](DataHarness& h, const DebugLines& log) {
       EXPECT_TRUE(log.Has("CDorvaneData::Open message after open [MSG:333]"));
       // The remark is logged and the open goes on; it must not be taken for the missing
       // information package, which would bring up the chooser.
       EXPECT_EQ(h.chooser->shown, 0);
     }},
    {"shortcut_caption", 0,
     [](DataHarness& h) {
       std::string target = NewFixture("target");
       // Writes the library's open into the same list the shell uses for recent files, so that one
       // vector shows both the strings and their order.
       h.manager->onOpenProjectWithDialog = [&h](const std::string& s) {
         h.shell.recent.push_back("library:" + s);
         return h.manager->Real().OpenProjectWithDialog(s);
       };
       return std::pair(WriteShortcut(valdo::testsupport::NewFolder("links") / "Team project.lnk", target), false);
     },
     true, nullptr, true,
     [](DataHarness& h, const DebugLines&) {
       EXPECT_EQ(h.shell.titles, std::vector<std::string>{"Team project.lnk"});
       // Entry 0 is the library's open, with the target read from the shortcut; entry 1 is the
       // recent file entry, made after it, with the shortcut itself. The size is asserted first
       // because both are indexed below.
       ASSERT_EQ(h.shell.recent.size(), 2u);
       EXPECT_TRUE(h.shell.recent[0].rfind("library:", 0) == 0 &&
                   h.shell.recent[0].find("target.qtl") != std::string::npos)
           << h.shell.recent[0];
       EXPECT_NE(h.shell.recent[1].find("Team project.lnk"), std::string::npos) << "the caller's string is kept";
     }},
    {"recent_list_fails", 0,
     [](DataHarness& h) {
       // Makes the shell throw from AddToRecentFileList. The row still expects true and no message
       // box: a failure there is logged and does not fail the open.
       h.shell.recentListFails = true;
       return std::pair(NewFixture("recent"), false);
     },
     true, nullptr, true,
     [](DataHarness&, const DebugLines& log) {
       EXPECT_TRUE(log.Has("DorvaneData::Open AddToRecentFileList() ERROR [recent list is full]"));
       // The end line has to appear although the call threw, so the log shows that the step was
       // left in the normal way.
       EXPECT_TRUE(log.Has("AddToRecentFileList() End\n"));
     }},
    {"read_only_caption", 0,
     [](DataHarness& h) {
       // Opened once by the library (which adds its work and trash packages), then locked.
       std::string path = NewFixture("locked");
       // Goes to the manager directly, not through CDorvaneData::Open, so no root package is held
       // that would block the open under test. This library open is not counted for the row,
       // because the test body takes its count after prepare.
       EXPECT_TRUE(h.data->m_pManager->OpenProjectWithDialog(path));
       h.data->m_pManager->SaveSetting();
       h.data->m_pManager->CloseProject(false);
       // Comes last, since the library must still be able to write its packages into the file in
       // the steps above.
       EXPECT_TRUE(valdo::win::SetFileAttributes(path, valdo::win::FILE_ATTRIBUTE_READONLY));
       return std::pair(path, false);
     },
     true, nullptr, true,
     [](DataHarness& h, const DebugLines&) {
       EXPECT_EQ(h.shell.titles, std::vector<std::string>{"locked.qtl [Read-Only]"});
       EXPECT_TRUE(h.data->m_bReadOnly);
     }},
};

class OpenFailureRows : public ::testing::TestWithParam<OpenRow> {};

// The order of the set-up matters: the build is set before the harness starts its manager, and the
// log, the cleared boxes and the call count all come after prepare, so what prepare did itself is
// not charged to the open under test.
TEST_P(OpenFailureRows, AnswerMessageAndLibraryOpenAsTheRowSays) {
  const OpenRow& row = GetParam();
  ToolBuild build(row.toolBuild);
  ScriptedBoxes boxes;
  DataHarness h;
  auto [projectString, newProject] = row.prepare(h);
  DebugLines log;
  boxes.Clear();
  // prepare may already have opened a project through the library, as the read-only row does, so
  // only a rise above this count tells of a call by the Open below.
  int before = h.manager->Count("OpenProjectWithDialog");
  EXPECT_EQ(h.data->Open(projectString, newProject), row.result);
  std::vector<std::string> shown = boxes.Texts();
  if (row.message) {
    ASSERT_FALSE(shown.empty());
    // rfind with position 0 can match only at the very start, so this is a prefix test. "Can't Get
    // Trash Package.(" may thus be followed by details that the row does not fix.
    EXPECT_EQ(shown[0].rfind(row.message, 0), 0u) << shown[0];
  } else {
    // shown[0] is evaluated only when the expectation fails, and then the list has an entry.
    EXPECT_TRUE(shown.empty()) << shown[0];
  }
  EXPECT_EQ(h.manager->Count("OpenProjectWithDialog") > before, row.libraryOpens);
  if (row.check) row.check(h, log);
  // Needed after a failed open too, because it can leave the root package held.
  h.data->CloseProject();
}

INSTANTIATE_TEST_SUITE_P(Open, OpenFailureRows, ::testing::ValuesIn(kOpenRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the new_qtl_on_1620 row: no ToolBuild is set, so the module's default build
// applies, and the same kind of copy opens and gets a new GUID.
TEST(OpenLibraryBuild, TheModuleReportsABuildThatRenewsQtlCopies) {
  ScriptedBoxes boxes;
  DataHarness h;
  EXPECT_GE(h.data->GetLibraryVersion(), 1621);
  std::string copy = NewFixture("copy");
  // Read before the open, since Open with the new-project flag replaces the value in the file.
  std::string guidBefore = Sqlite(copy, "select \"Value\" from usys_system where Property = 'ProjectGUID'");
  ASSERT_TRUE(h.data->Open(copy, true)) << ::testing::PrintToString(boxes.Texts());
  EXPECT_NE(Sqlite(copy, "select \"Value\" from usys_system where Property = 'ProjectGUID'"), guidBefore);
  h.data->CloseProject();
}

// ---- A project without the information package -------------------------------------------

class InformationPackage : public ::testing::Test {
 protected:
  // As a fixture member it exists before the test body makes its harness and outlives it, so no
  // message box of the open or the close goes unanswered.
  ScriptedBoxes boxes_;
};

TEST_F(InformationPackage, AReadOnlyProjectIsRefusedBeforeAnyQuestion) {
  std::string path = NewToolProject("readonly");
  ASSERT_TRUE(valdo::win::SetFileAttributes(path, valdo::win::FILE_ATTRIBUTE_READONLY));
  DataHarness h;
  DebugLines log;
  EXPECT_FALSE(h.data->Open(path, false));
  // Comparing the whole list also proves that neither the consent question nor any other box was
  // shown.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(715)});
  EXPECT_TRUE(log.Has("CMainFrame::OpenProject ERROR Can't open read-only project without Dorvane settings."));
  EXPECT_EQ(h.chooser->shown, 0);
  h.data->CloseProject();
}

TEST_F(InformationPackage, ANewProjectTakesTheExistingRequirementsPackageAndGetsItsUseCases) {
  std::string path = NewToolProject("fresh");
  // Puts the package there beforehand, so that the open has one to find. The count of 1 after
  // closing shows it was taken over and not made a second time.
  AddModelPackage(path, "Requirements");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, true)) << ::testing::PrintToString(boxes_.Texts());
  EXPECT_TRUE(boxes_.Texts().empty()) << "no question for a project the program has just made";
  EXPECT_EQ(h.chooser->shown, 0);
  EXPECT_EQ(h.data->m_pRootPackage->get_Name(), "Requirements");
  EXPECT_TRUE(h.data->GetUsecasePackage());
  h.data->CloseProject();
  EXPECT_EQ(CountPackagesNamed(path, "Requirements"), 1);
  EXPECT_EQ(CountPackagesNamed(path, "Use Cases"), 1);
  EXPECT_EQ(CountPackagesNamed(path, "##DorvaneInfo##"), 1);
  // Equal parents mean that the use-case package was added beside the requirements package and not
  // below it.
  EXPECT_EQ(std::stoi(Sqlite(path, "select Parent_ID from t_package where Name = 'Use Cases'")),
            std::stoi(Sqlite(path, "select Parent_ID from t_package where Name = 'Requirements'")))
      << "made in the same model";
}

TEST_F(InformationPackage, ANewProjectWithoutThePackagesGetsThemInItsFirstModel) {
  std::string path = NewToolProject("empty");
  // A model whose tool id is not 1, as in a repository whose first model was replaced.
  Sqlite(path, "update t_package set Package_ID = 40 where Package_ID = 1; "
               "update t_object set PDATA1 = '40', Package_ID = 40 where Object_Type = 'Package' and PDATA1 = '1'");
  // Parent_ID 0 marks a model. The check makes sure the renumbering took effect, as the test would
  // prove nothing with the id still 1.
  int32_t model = std::stoi(Sqlite(path, "select Package_ID from t_package where Parent_ID = 0"));
  ASSERT_EQ(model, 40);
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, true)) << ::testing::PrintToString(boxes_.Texts());
  h.data->CloseProject();
  EXPECT_EQ(std::stoi(Sqlite(path, "select Parent_ID from t_package where Name = 'Requirements'")), model);
}

TEST_F(InformationPackage, AUserWithoutTheOptionPermissionIsRefusedWithoutAQuestion) {
  std::string path = NewToolProject("secured");
  {
    // The block ends the administrator's session before the harness opens the file. Security is
    // switched on last, after the user and the single permission exist.
    auto admin = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(path));
    auto security = admin->get_Security();
    security->AddUser("three", "Three", "Only", "pw");
    security->GrantUserPermission("three", 3);
    security->put_Enabled(true);
    admin->Exit();
  }
  DataHarness h;
  DebugLines log;
  // The login travels in the string to open, after the path. Permission 3 is the only one this
  // user has, and it does not cover editing options, so the open stops before the consent
  // question.
  EXPECT_FALSE(h.data->Open(path + ";User=three;Password=pw", false));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(228)});
  EXPECT_TRUE(log.Has(
      "CMainFrame::OpenProject ERROR Can't open project which user does not have permission to edit options."));
  h.data->CloseProject();
}

struct ExistingProjectRow {
  const char* name;
  bool profileType;  // a requirement type of a profile is in the project
  // The profile row has IDYES here although no question is expected: were it asked after all, the
  // switch would run and the expected sysmlTypes of false would fail too.
  int sysmlAnswer;   // the answer to message 206 when it is asked
  bool sysmlTypes;   // the SysML types are there afterwards
};
void PrintTo(const ExistingProjectRow& row, std::ostream* os) { *os << row.name; }

class ExistingProject : public ::testing::TestWithParam<ExistingProjectRow> {};

TEST_P(ExistingProject, AsksConsentAndTheRootPackageAndTheSysMLSwitchOnlyWithoutProfileTypes) {
  const ExistingProjectRow& row = GetParam();
  ScriptedBoxes boxes;
  std::string path = NewToolProject("existing");
  int32_t reqs = AddModelPackage(path, "Specification");
  // The rows differ in the Notes column: a "Stereotype:" entry there makes the requirement type
  // one of a profile, and a type without notes is a plain one.
  if (row.profileType)
    Sqlite(path, "insert into t_requiretypes(Requirement, Description, Notes) values('functional', 'f', "
                 "'Stereotype:TLREQ::functional')");
  else
    Sqlite(path, "insert into t_requiretypes(Requirement, Description) values('Functional', 'f')");
  // Answers are registered by text before the open; the second is matched by the beginning of the
  // question, and the full wording is checked further down.
  boxes.Answer(ResourceString(132), valdo::win::IDYES);
  boxes.Answer("Are you sure you want to set project option", row.sysmlAnswer);
  DataHarness h;
  // Must be queued before Open: the chooser takes its answer from this script and cancels when the
  // script is empty.
  h.chooser->answers.push_back({valdo::win::IDOK, reqs});
  ASSERT_TRUE(h.data->Open(path, false)) << ::testing::PrintToString(boxes.Texts());
  std::vector<valdo::win::MessageBoxRequest> shown = boxes.Shown();
  // The first two boxes are fixed, consent and then the note before the chooser. Others may
  // follow, so the SysML question is searched for and not expected at an index.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, ResourceString(132));
  EXPECT_EQ(shown[0].type & valdo::win::MB_TYPEMASK, valdo::win::MB_YESNO);
  EXPECT_EQ(shown[1].text, ResourceString(133));
  auto sysmlQuestion = std::find_if(shown.begin(), shown.end(), [](const auto& r) {
    return r.text == "Are you sure you want to set project option \"SysML data Project\"?";
  });
  // Asked exactly when the project has no profile type.
  EXPECT_EQ(sysmlQuestion != shown.end(), !row.profileType);
  if (sysmlQuestion != shown.end()) {
    EXPECT_EQ(sysmlQuestion->type & valdo::win::MB_DEFMASK, valdo::win::MB_DEFBUTTON2) << "No is the default";
  }
  EXPECT_EQ(h.chooser->titles, std::vector<uint32_t>{142});
  EXPECT_EQ(h.data->m_pRootPackage->GetPackageTLID(), reqs);
  EXPECT_FALSE(h.data->GetUsecasePackage()) << "only a new project gets its use-case package here";
  bool hasSysMLTypes = std::find(h.data->m_aTypeNames.begin(), h.data->m_aTypeNames.end(), "designConstraint") !=
                       h.data->m_aTypeNames.end();
  EXPECT_EQ(hasSysMLTypes, row.sysmlTypes);
  // The session option and the type names loaded from the project have to agree; checking just one
  // would miss a switch carried out halfway.
  EXPECT_EQ(h.session.Option("IsSysML") == "true", row.sysmlTypes);
  h.data->CloseProject();
}

INSTANTIATE_TEST_SUITE_P(Open, ExistingProject,
                         ::testing::Values(ExistingProjectRow{"profile_types_skip_206", true, valdo::win::IDYES, false},
                                           ExistingProjectRow{"no_to_206", false, valdo::win::IDNO, false},
                                           ExistingProjectRow{"yes_to_206", false, valdo::win::IDYES, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the second case the consent is given, but the chooser's script is empty, so DoModal answers
// IDCANCEL: 132 and 133 come first, and 140 follows the cancelled choice.
TEST_F(InformationPackage, NoToTheConsentOrACancelledChoiceEndsTheOpenWithoutAFurtherMessage) {
  struct Case {
    const char* name;
    int consent;
    bool choose;
    std::vector<std::string> texts;
  } cases[] = {
      {"no", valdo::win::IDNO, false, {ResourceString(132)}},
      {"cancelled", valdo::win::IDYES, false, {ResourceString(132), ResourceString(133), ResourceString(140)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedBoxes boxes;
    boxes.Answer(ResourceString(132), c.consent);
    std::string path = NewToolProject(c.name);
    DataHarness h;
    EXPECT_FALSE(h.data->Open(path, false));
    EXPECT_EQ(boxes.Texts(), c.texts);
    h.data->CloseProject();
    // A refused open must leave no information package behind, or the next open would take the
    // project for one already set up.
    EXPECT_EQ(CountPackagesNamed(path, "##DorvaneInfo##"), 0);
  }
}

// ---- The settings an open brings -----------------------------------------------------------

class OpenSettings : public ::testing::Test {
 protected:
  ScriptedBoxes boxes_;
};

TEST_F(OpenSettings, DefaultsStandUntilAStoredOptionReplacesThem) {
  std::string plain = NewFixture("plain");
  std::string stored = NewFixture("stored");
  // Only UseTrash is stored, with the opposite of its default, so the second open shows a change
  // that can come from nowhere but the project.
  StoreOptions(stored, {{"UseTrash", "false"}});
  // One harness serves both opens: the session still comes from the first project, where UseTrash
  // was "true", and the second open has to replace it.
  DataHarness h;
  ASSERT_TRUE(h.data->Open(plain, false));
  const std::pair<const char*, std::string> defaults[] = {
      {"InitialVersion", "1.0"}, {"UseTrash", "true"}, {"ShowTrash", "false"}, {"AutoAddRelType", "0"},
      {"ExecuteCommand", ""},    {"PriorityValueCalcExpr", "($Priority*5+$Risk*5)*$Effort"},
      {"ExternizeImportedRequirements", "false"},
      {"DataFileTemplate",
       "$Change Item$ $Change Type$\r\n\r\nUpdated By: $Updated By$\r\n\r\nID: $ID$\r\nSummary: $Summary$\r\n\r\n"
       "Detail: $Detail$\r\n\r\nChange Contents:\r\n$Change Contents$\r\n"}};
  for (const auto& [key, value] : defaults) {
    // The key itself is checked as well, because for a default such as ExecuteCommand, which is
    // empty, the value alone may not tell a set option from an absent one.
    EXPECT_TRUE(h.session.OptionMap.count(key)) << key;
    EXPECT_EQ(h.session.Option(key), value) << key;
  }
  h.data->CloseProject();
  ASSERT_TRUE(h.data->Open(stored, false));
  EXPECT_EQ(h.session.Option("UseTrash"), "false");
  h.data->CloseProject();
}

TEST_F(OpenSettings, StatusAndTypeDefaultsOnlyWhenTheProjectHasTheName) {
  struct Case {
    const char* name;
    bool withProposed;
    std::string initialStatus;
  } cases[] = {{"with_proposed", true, "Proposed"}, {"without_proposed", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = NewFixture(c.name);
    // Removes the fixture's own statuses, so that the two inserted below are the only names the
    // defaults can match.
    Sqlite(path, "delete from t_statustypes");
    Sqlite(path, std::string("insert into t_statustypes(Status, Description) values('") +
                     (c.withProposed ? "Proposed" : "Drafted") + "', ''), ('Approved', '')");
    DataHarness h;
    ASSERT_TRUE(h.data->Open(path, false));
    // With "Proposed" in the table the default is taken; with "Drafted" in its place the option
    // stays empty. "Approved" is there in both cases and "Validated" in neither.
    EXPECT_EQ(h.session.Option("InitialStatus"), c.initialStatus);
    EXPECT_EQ(h.session.Option("ApproveStatus"), "Approved");
    EXPECT_EQ(h.session.Option("FinishStatus"), "") << "no status \"Validated\"";
    h.data->CloseProject();
  }
}

TEST_F(OpenSettings, AStoredIsSysMLInAnyCaseRunsTheSwitch) {
  std::string path = NewFixture("sysml");
  // Both values have to change on opening: "TRUE" is normalised to "true", and the stored "1"
  // shows that the switch overrides even an AutoAddRelType the project had set.
  StoreOptions(path, {{"IsSysML", "TRUE"}, {"AutoAddRelType", "1"}});
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  EXPECT_EQ(h.session.Option("IsSysML"), "true");
  EXPECT_EQ(h.session.Option("AutoAddRelType"), "2");
  EXPECT_EQ(h.session.Option("AddIDInDescription"), "false");
  // Asked of the manager before the project is closed, so the new value did not wait for
  // CloseProject to be stored.
  EXPECT_EQ(h.data->m_pManager->GetOptionByName("AutoAddRelType"), "2") << "written to the project at once";
  h.data->CloseProject();
}

TEST_F(OpenSettings, TranslationSwitchedOnClearsTheExtendedFormat) {
  struct Case {
    const char* name;
    bool translation;
    int32_t useExFormat;
  } cases[] = {{"translation_off", false, 1}, {"translation_on", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = NewFixture(c.name);
    // Stored as on in both cases, so a 0 in the session can only be the effect of translation
    // being enabled.
    StoreOptions(path, {{"UseExFormat", "true"}});
    if (c.translation)
      Sqlite(path, "insert into usys_system(Property, \"Value\") values('TransEnabled', '1'), "
                   "('TranslateSecondary', 'en;de;'), ('DorvaneTransLang', 'ja;en;de;')");
    DataHarness h;
    ASSERT_TRUE(h.data->Open(path, false));
    EXPECT_EQ(h.session.m_pMultiLanguageSettings->bTransEnabled, c.translation);
    EXPECT_EQ(h.session.bUseExFormat, c.useExFormat);
    h.data->CloseProject();
  }
}

TEST_F(OpenSettings, TheDiagramFrameFollowsTheToolsOptionsKey) {
  struct Case {
    const char* name;
    bool key;
    std::optional<uint32_t> value;
    bool frame;
  } cases[] = {{"no_key", false, std::nullopt, false},
               {"key_without_value", true, std::nullopt, true},
               {"value_0", true, 0u, false},
               {"value_1", true, 1u, true}};
  // All cases share one project; only the registry differs between them, so the flag cannot come
  // from the file.
  std::string path = NewFixture("frame");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from no key at all; otherwise the value 0 or 1 of one case would still be
    // there in the next.
    registry::DeleteTree(Hive::CurrentUser, tool::kToolOptionsKey32);
    if (c.key) registry::CreateKey(Hive::CurrentUser, tool::kToolOptionsKey32);
    if (c.value) registry::SetDword(Hive::CurrentUser, tool::kToolOptionsKey32, tool::kSaveImageFrameValue, *c.value);
    DataHarness h;
    std::vector<bool> handed;
    // Records the flag and passes it on to the real manager. The comparison with a one-element
    // vector also requires that an open hands it over exactly once.
    h.manager->onSetDiagramFrameFlag = [&](bool flag) {
      handed.push_back(flag);
      return h.manager->Real().SetDiagramFrameFlag(flag);
    };
    ASSERT_TRUE(h.data->Open(path, false));
    EXPECT_EQ(handed, std::vector<bool>{c.frame});
    h.data->CloseProject();
  }
  registry::DeleteTree(Hive::CurrentUser, tool::kToolOptionsKey32);
}

TEST_F(OpenSettings, TheSecondOpenGetsTheFirstOpensLoginTimeAsThePreviousOne) {
  std::string path = NewFixture("logins");
  registry::SetString(Hive::CurrentUser, tool::kToolOptionsKey32, "AUTHOR", "Ada");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  EXPECT_EQ(h.session.m_strLoginUserName, "Ada");
  EXPECT_EQ(h.session.m_dtLastLogin.status, SessionDateTime::Status::Null) << "nobody logged in before";
  // A copy, because the second open sets m_dtLogin anew.
  SessionDateTime first = h.session.m_dtLogin;
  ASSERT_EQ(first.status, SessionDateTime::Status::Valid);
  h.data->CloseProject();
  // The time is stored under a key ending in the user's name, here Ada, so each user has a
  // separate previous login.
  EXPECT_EQ(StoredOption(path, "LastLoginDateTime_Ada"), FormatLoginTime(first.value));
  ASSERT_TRUE(h.data->Open(path, false));
  ASSERT_EQ(h.session.m_dtLastLogin.status, SessionDateTime::Status::Valid);
  EXPECT_EQ(h.session.m_dtLastLogin.value, first.value);
  h.data->CloseProject();
  registry::DeleteTree(Hive::CurrentUser, tool::kToolOptionsKey32);
}

// Empty text is Null, meaning no login yet, while text that cannot be read is Invalid. A valid
// date followed by " UTC" is Invalid too: the whole text has to match, not just its beginning.
TEST(LoginTime, ReadUnderTheLocaleThenEnglishThenC) {
  struct Case {
    const char* name;
    const char* text;
    SessionDateTime::Status status;
  } cases[] = {{"empty", "", SessionDateTime::Status::Null},
               {"english", "2026/Dec/15 10:11:12", SessionDateTime::Status::Valid},
               {"not_a_date", "yesterday", SessionDateTime::Status::Invalid},
               {"trailing_text", "2026/Dec/15 10:11:12 UTC", SessionDateTime::Status::Invalid}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionDateTime t = ParseLoginTime(c.text);
    EXPECT_EQ(t.status, c.status);
    if (c.status == SessionDateTime::Status::Valid) {
      EXPECT_EQ(t.value, QDateTime(QDate(2026, 12, 15), QTime(10, 11, 12)));
    }
  }
  QDateTime now = LoginTimeNow().value;
  // The current time must carry no milliseconds, as a text in whole seconds like 10:11:12 could
  // not give them back and the round trip below would not compare equal.
  EXPECT_EQ(now.time().msec(), 0);
  EXPECT_EQ(ParseLoginTime(FormatLoginTime(now)).value, now);
}

}  // namespace
