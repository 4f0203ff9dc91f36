// Opening and closing real projects (files and server databases) made by the stand-in: the
// outcomes of an open, what the pre-read builds and registers, and what a close clears.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "debugcapture.h"
#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "tessaly/multilanguage.h"
#include "tessaly/refinfo.h"
#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/database.h"
#include "open/openproject.h"
#include "open/projectstring.h"
#include "open/tests/openfixture.h"
#include "package/tests/treebackends.h"
#include "package/package.h"
#include "platform/com/factory.h"
#include "platform/win/file_attributes.h"
#include "refdata/projectreference.h"
#include "refdata/tagattribute.h"
#include "requirement/requirement.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {
namespace {

namespace storage = valdo::modeltool::storage;
namespace tool = valdo::modeltool;

bool AnyLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const storage::FixtureSpec kSmall{.packages = 2, .requirements = 6, .tagsPerRequirement = 6, .relations = 2,
                                  .historyPerRequirement = 0};

// File-only: a missing file, another program's journal, a damaged or read-only file, a ";" in a
// file name.
class OpenProject : public OpenFixture {};
class ProjectOpen : public OnBackends<OpenFixture> {};

TEST_F(OpenProject, MissingFileFailsBeforeTheToolIsAsked) {
  std::string path = (valdo::testsupport::SandboxDir() / "no-such.qtl").string();
  EXPECT_FALSE(Open(path));
  EXPECT_EQ(manager_->GetLastError(), "File not found");
  EXPECT_EQ(Repository().get_ConnectionString(), "");
}

TEST_P(ProjectOpen, WrongPasswordIsTheToolsOwnText) {
  std::string path = NewProject(kSmall);
  {
    auto repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repository->OpenFile(path));
    repository->get_Security()->AddUser("alice", "Alice", "Adams", "right");
    repository->get_Security()->put_Enabled(true);
    repository->Exit();
  }
  EXPECT_FALSE(Open(valdo::modeltool::testing::WithProjectItems(path, ";User=alice;Password=wrong")));
  EXPECT_EQ(manager_->GetLastError(), "WrongPassword");
  EXPECT_TRUE(Open(valdo::modeltool::testing::WithProjectItems(path, ";User=alice;Password=right")))
      << manager_->GetLastError();
  EXPECT_TRUE(Globals().UserSecurityEnabled);
  EXPECT_FALSE(Globals().LoginUserID.empty());
  EXPECT_EQ(manager_->GetLoginUserName(), "alice");
}

// Another program writing the file holds its "-journal" beside it until it commits.
TEST_F(OpenProject, JournalOfAWriterRefusesTheOpen) {
  std::string path = NewProject(kSmall);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "begin immediate; update t_object set Name = Name || ' '", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(valdo::win::FileExists(path + "-journal"));
  EXPECT_FALSE(Open(path));
  EXPECT_EQ(manager_->GetLastError(), "MSG:332");
  EXPECT_NE(Repository().get_ConnectionString(), "");
  sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
}

TEST_P(ProjectOpen, WithoutTheDorvaneModelTheOpenSucceedsUnprepared) {
  std::string path = NewProjectLocation();
  storage::CreateBaseProject(path);
  CapturedDebugOutput log;
  EXPECT_TRUE(Open(path));
  EXPECT_EQ(manager_->GetLastError(), "MSG:262");
  EXPECT_FALSE(manager_->GetRootPackage());
  EXPECT_FALSE(Globals().DirectConnection);
  EXPECT_TRUE(AnyLine(log.lines, "TLManager::OpenProjectSub INITIALIZE %55"));
  EXPECT_FALSE(AnyLine(log.lines, "TLManager::OpenProjectSub INITIALIZE %60"));
  EXPECT_FALSE(AnyLine(log.lines, "Dorvane DB Version is"));
  EXPECT_NE(Repository().get_ConnectionString(), "");
}

struct VersionCase {
  const char* name;
  const char* stored;  // nullptr: no option at all
  bool result;
  const char* lastError;
  bool staysOpen;
};

const VersionCase kVersions[] = {
    {"absent", nullptr, true, "MSG:262", true},       {"empty", "", true, "MSG:262", true},
    {"v100", "100", true, "", true},                  {"v112", "112", true, "", true},
    {"newer", "113", false, "MSG:324", true},         {"older", "111", false, "MSG:333", true},
    {"not_a_number", "abc", false, "MSG:333", false},
};

class StoredVersion : public CasesOnBackends<VersionCase, OpenFixture> {};

TEST_P(StoredVersion, DecidesTheOutcome) {
  const VersionCase& c = Param();
  std::string path = NewProject(kSmall);
  SetStoredOption(path, "DorvaneDBVersion", c.stored);
  EXPECT_EQ(Open(path), c.result);
  EXPECT_EQ(manager_->GetLastError(), c.lastError);
  EXPECT_EQ(!Repository().get_ConnectionString().empty(), c.staysOpen);
}

INSTANTIATE_TEST_SUITE_P(Versions, StoredVersion,
                         ::testing::Combine(::testing::ValuesIn(kVersions), valdo::modeltool::testing::BothBackends()),
                         [](const auto& info) { return valdo::modeltool::testing::CaseBackendName(info); });

TEST_P(ProjectOpen, OpenRewritesTheVersionAndRegistersConstantTags) {
  std::string path = NewProject(kSmall);
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_EQ(manager_->GetOptionByName("DorvaneDBVersion"), "100");
  EXPECT_EQ(Value(path, "select count(*) from t_propertytypes where Property in ('RequirementID', 'DorvaneDBVersion')"),
            "2");
}

// The requirement and package rows the pre-read reads, each object registered once.
TEST_P(ProjectOpen, PreReadCountsAndRegistersEveryRow) {
  std::string path = NewProject({.packages = 3, .requirements = 40, .tagsPerRequirement = 7, .relations = 0,
                                 .historyPerRequirement = 0});
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  std::string requirements = Value(path, "select count(*) from t_object where Object_Type = 'Requirement'");
  // The root package and its three children (the trash package is made after the pre-read).
  EXPECT_EQ(manager_->GetPreReadCount(), std::stoi(requirements) + 4);

  int32_t registeredRequirements = 0;
  for (const auto& [tlaid, object] : *Globals().ObjectCache) {
    if ((tlaid & kObjectTypeMask) == TypeRequirement) ++registeredRequirements;
    EXPECT_EQ(valdo::com::GetProperty(object.Get(), "TLAID").ToInt32(), tlaid);
  }
  EXPECT_EQ(registeredRequirements, 40);
  // The tree walk hands out the registered objects, not copies.
  auto root = dynamic_cast<Package*>(manager_->GetRootPackage().Get());
  ASSERT_NE(root, nullptr);
  com::ComPtr<_ElementList> top = root->GetChildList();
  ASSERT_EQ(top->Count(), 3);
  auto* first = dynamic_cast<Package*>(top->GetAt(0).Get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(DataFactory::GetByTLAID(first->get_TLAID()).Get(), static_cast<valdo::com::IDispatch*>(
                                                                   static_cast<_Package*>(first)));
  com::ComPtr<_ElementList> children = first->GetChildList();
  ASSERT_GT(children->Count(), 0);
  com::ComPtr<com::IDispatch> child = children->GetAt(0);
  EXPECT_EQ(DataFactory::GetByTLAID(valdo::com::GetProperty(child.Get(), "TLAID").ToInt32()).Get(), child.Get());
}

// A subtree whose ID list grows beyond 2700 characters is read as the whole package table.
TEST_P(ProjectOpen, LongPackageListReadsTheWholeTable) {
  std::string path = NewProject({.packages = 700, .requirements = 700, .tagsPerRequirement = 6, .relations = 0,
                                 .historyPerRequirement = 0});
  CapturedDebugOutput log;
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  std::string packages = Value(path, "select count(*) from t_package");
  // The open made the work and trash packages after the pre-read.
  EXPECT_EQ(manager_->GetPreReadCount(), 700 + std::stoi(packages) - 2);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                      "TLManager::PreReadData PACK Record count " + std::to_string(std::stoi(packages) - 2)),
            log.lines.end());
}

// IDs above 9 must merge numerically with their side rows, else later requirements lose tags.
TEST_P(ProjectOpen, SideRowsMergeByNumberNotByText) {
  std::string path = NewProject({.packages = 1, .requirements = 25, .tagsPerRequirement = 7, .relations = 0,
                                 .historyPerRequirement = 0});
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  for (size_t i = 0; i < fixture_.requirementIds.size(); ++i) {
    TLAID handle = IDFuctory::NewTLAID(TypeRequirement, static_cast<int32_t>(fixture_.requirementIds[i]));
    auto* requirement = dynamic_cast<Requirement*>(DataFactory::GetByTLAID(handle).Get());
    ASSERT_NE(requirement, nullptr);
    EXPECT_EQ(requirement->GetTagValue("Attr1"), "value " + std::to_string(i));
  }
}

// Requirements are read in sets of 10,000 by Object_ID: on either side of a set's end each
// requirement gets its own tags, and its children wherever in the sets they were read.
struct SetCase {
  const char* name;
  int requirements;
};

const SetCase kSets[] = {{"one_full_set", 10000}, {"one_past_a_set", 10001}, {"two_sets_and_one", 20001}};

class RequirementSets : public CasesOnBackends<SetCase, OpenFixture> {};

TEST_P(RequirementSets, EveryRequirementGetsItsTagsAndChildren) {
  const SetCase& c = Param();
  std::string path = NewProject({.packages = 2, .requirements = c.requirements, .tagsPerRequirement = 7,
                                 .relations = 0, .historyPerRequirement = 0});
  const std::vector<int64_t> ids = fixture_.requirementIds;
  // Children made last, so read in the last set, below requirements at the ends of the sets.
  struct Child {
    std::string requirementId;
    int64_t parent, id;
  };
  std::vector<Child> children;
  for (size_t parent : std::set<size_t>{0, 9999, 10000, ids.size() - 1})
    if (parent < ids.size()) {
      const std::string requirementId = "C" + std::to_string(parent);
      children.push_back({requirementId, ids[parent],
                          storage::AddFixtureRequirement(path, fixture_.packageIds[0], requirementId,
                                                         "child of " + requirementId, 1, ids[parent])});
    }
  CapturedDebugOutput log;
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  const int requirements = c.requirements + static_cast<int>(children.size());
  EXPECT_TRUE(AnyLine(log.lines, "TLManager::PreReadData REQ Record count " + std::to_string(requirements)));
  auto requirementOf = [](int64_t id) {
    return dynamic_cast<Requirement*>(
        DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, static_cast<int32_t>(id))).Get());
  };
  for (size_t i = 0; i < ids.size(); ++i) {
    Requirement* requirement = requirementOf(ids[i]);
    ASSERT_NE(requirement, nullptr) << i;
    ASSERT_EQ(requirement->GetTagValue("Attr1"), "value " + std::to_string(i)) << i;
  }
  for (const Child& child : children) {
    Requirement* parent = requirementOf(child.parent);
    ASSERT_NE(parent, nullptr);
    com::ComPtr<_ElementList> list = parent->GetChildList();
    ASSERT_EQ(list->Count(), 1) << child.requirementId;
    EXPECT_EQ(valdo::com::GetProperty(list->GetAt(0).Get(), "TLAID").ToInt32(),
              IDFuctory::NewTLAID(TypeRequirement, static_cast<int32_t>(child.id)));
    ASSERT_NE(requirementOf(child.id), nullptr);
    EXPECT_EQ(requirementOf(child.id)->GetTagValue("RequirementID"), child.requirementId);
  }
  for (size_t i : {size_t{1}, size_t{9998}}) {
    Requirement* childless = requirementOf(ids[i]);
    ASSERT_NE(childless, nullptr);
    EXPECT_EQ(childless->GetChildList()->Count(), 0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, RequirementSets,
                         ::testing::Combine(::testing::ValuesIn(kSets), valdo::modeltool::testing::BothBackends()),
                         [](const auto& info) { return valdo::modeltool::testing::CaseBackendName(info); });

TEST_P(ProjectOpen, RootGivenInTheProjectString) {
  std::string path = NewProject(kSmall);
  std::string packageGuid = Value(path, "select tl_guid from t_package where Name = 'Package 2'");
  struct {
    const char* name;
    std::string item;
  } forms[] = {{"guid", packageGuid}, {"name_path", "Model.Requirements.Package 2"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    ASSERT_TRUE(Open(valdo::modeltool::testing::WithProjectItems(path, ";DorvaneRoot=" + form.item)))
        << manager_->GetLastError();
    EXPECT_EQ(manager_->GetLastError(), "");
    com::ComPtr<_Package> root = manager_->GetRootPackage();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_Name(), "Package 2");
    manager_->CloseProject(false);
  }
}

// One damaged tag definition is passed over with a log line; the open and the other
// definitions go on.
TEST_P(ProjectOpen, TypeItemWithoutItsSemicolonSkipsOnlyThatDefinition) {
  std::string path = NewProject(kSmall);
  Exec(path, "insert into t_propertytypes(Property, Notes) values ('Broken', 'Type=Integer'), "
             "('Weight', 'Type=Integer;')");
  CapturedDebugOutput log;
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_EQ(manager_->GetLastError(), "");
  EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
    return line.find("Broken skipped") != std::string::npos && line.find("Type=Integer") != std::string::npos;
  }));
  EXPECT_EQ(TagAttribute::GetTagType("Broken"), "String");
  EXPECT_EQ(TagAttribute::GetTagType("Weight"), "Integer");
}

// The file is damaged after the tool opened it (another program wrote into it): the open fails
// on the storage error and closes the project, so that no later save writes into the file.
TEST_F(OpenProject, AStorageFailureDuringTheOpenClosesTheProject) {
  std::string path = NewProject(kSmall);
  int64_t page = std::stoll(Value(path, "select rootpage from sqlite_master where name = 't_object'"));
  int64_t pageSize = std::stoll(Value(path, "pragma page_size"));
  auto damage = [&] {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string zeros(static_cast<size_t>(pageSize), '\0');
    file.seekp((page - 1) * pageSize);
    file.write(zeros.data(), pageSize);
    file.close();
    // Another program's commit, so that every connection reads the pages again.
    sqlite3* other = nullptr;
    sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(other, "pragma user_version = 7", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
  };
  bool damaged = false;
  auto previous = valdo::win::SetDebugOutputSink([&](std::string_view line) {
    if (!damaged && line.find("TLManager::OpenProjectSub INITIALIZE %20") != std::string_view::npos) {
      damage();
      damaged = true;
    }
  });
  bool opened = Open(path);
  valdo::win::SetDebugOutputSink(previous);
  ASSERT_TRUE(damaged);
  EXPECT_FALSE(opened);
  EXPECT_NE(manager_->GetLastError().find("malformed"), std::string::npos) << manager_->GetLastError();
  EXPECT_EQ(Repository().get_ConnectionString(), "") << "the project is closed";
  EXPECT_FALSE(Globals().DirectConnection);
}

// A ";" is allowed in a file name; only the items behind the path are cut off.
TEST_F(OpenProject, SemicolonInThePathOpens) {
  std::string path = NewProject(kSmall, ";copy;1.qtl");
  for (const std::string& projectString : {path, path + ";DorvaneRoot=Model.Requirements"}) {
    SCOPED_TRACE(projectString);
    ASSERT_TRUE(Open(projectString)) << manager_->GetLastError();
    EXPECT_EQ(manager_->GetLastError(), "");
    EXPECT_TRUE(manager_->GetRootPackage());
    manager_->CloseProject(false);
  }
}

TEST_P(ProjectOpen, CloseClearsItsStepsAndLeavesTheIdentityMap) {
  std::string path = NewProject(kSmall);
  manager_->SetAuthor("writer");
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  ASSERT_TRUE(manager_->GetReferenceInfo());
  ASSERT_TRUE(Globals().CurrentAutoIDCounter);
  TLAID handle = IDFuctory::NewTLAID(TypeRequirement, static_cast<int32_t>(fixture_.requirementIds[0]));
  com::ComPtr<com::IDispatch> before = DataFactory::GetByTLAID(handle);
  ASSERT_TRUE(before);

  manager_->CloseProject(false);
  GlobalVariables& g = Globals();
  EXPECT_EQ(manager_->GetLastError(), "");
  EXPECT_EQ(Repository().get_ConnectionString(), "");
  EXPECT_FALSE(manager_->GetRootPackage());
  EXPECT_EQ(g.RootPackageTLAID, 0);
  EXPECT_FALSE(g.TrashPackage);
  EXPECT_EQ(g.TrashPackageTLAID, 0);
  EXPECT_FALSE(g.WorkPackage);
  EXPECT_FALSE(g.CurrentAutoIDCounter);
  EXPECT_FALSE(g.RequirementIDCounter);
  EXPECT_FALSE(g.UseCaseIDCounter);
  EXPECT_FALSE(manager_->GetReferenceInfo());
  EXPECT_FALSE(manager_->GetMultiLanguageSettings());
  EXPECT_EQ(g.SpecialStatuses.Approve, "");
  EXPECT_EQ(manager_->GetLoginUserName(), "");
  EXPECT_EQ(DataFactory::GetByTLAID(handle).Get(), before.Get());

  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_NE(DataFactory::GetByTLAID(handle).Get(), before.Get());
}

TEST_F(OpenProject, ReadOnlyFileOpensAndRefusesWrites) {
  // The stand-in takes a file without the owner's write bit as read-only, for root too.
  std::string path = NewProject(kSmall);
  // A project opened before: its work and trash packages exist. Their elements are unlocked
  // since, so that the open would lock them again.
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  manager_->CloseProject(false);
  {
    storage::Database db(path, storage::Database::OpenMode::Existing);
    db.execScript("update t_object set Style = 'Locked=false;' where Object_Type = 'Package' and Name in ('Work', 'Trash')");
  }
  ASSERT_TRUE(valdo::win::SetReadOnly(path, true));
  CapturedDebugOutput log;
  EXPECT_TRUE(Open(path)) << manager_->GetLastError();
  // The refused lock writes of the work and trash packages are logged and passed over.
  for (const char* step : {"TLManager::SetWorkPackage Locked ErrHandler [", "TLManager::SetTrashPackage Locked ErrHandler ["})
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [&](const std::string& line) { return line.find(step) != std::string::npos; }))
        << step;
  EXPECT_EQ(manager_->GetLastError(), "");
  EXPECT_TRUE(Globals().FileReadOnly);
  auto* root = dynamic_cast<Package*>(manager_->GetRootPackage().Get());
  ASSERT_NE(root, nullptr);
  root->put_Name("Renamed");
  EXPECT_FALSE(root->Update());
  EXPECT_NE(root->GetLastError().find("read-only"), std::string::npos) << root->GetLastError();
  EXPECT_EQ(Value(path, "select count(*) from t_package where Name = 'Renamed'"), "0");
  valdo::win::SetReadOnly(path, false);
}

// A read-only project is opened as it is stored, for root too (who may write any file): the
// walk draws no ID for a requirement without one and no byte of the file changes.
TEST_F(OpenProject, ReadOnlyProjectWithARequirementWithoutIDStaysByteForByte) {
  std::string path = NewProject(kSmall);
  SetStoredOption(path, "AutoIDType", "1");  // the tool's counter
  const std::string element = std::to_string(fixture_.requirementIds[0]);
  auto withoutId = [&] {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("delete from t_objectproperties where Property = 'RequirementID' and Object_ID = " +
                                element + "; update t_object set Name = 'Without an ID' where Object_ID = " + element)
                                   .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  };
  const std::string idOfElement =
      "select \"Value\" from t_objectproperties where Property = 'RequirementID' and Object_ID = " + element;
  // Writable, the open's walk gives the requirement an ID: the case is one the walk acts on.
  withoutId();
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  manager_->CloseProject(false);
  ASSERT_NE(Value(path, idOfElement), "");

  withoutId();
  ASSERT_TRUE(valdo::win::SetReadOnly(path, true));
  const std::string before = valdo::testsupport::ReadFile(path);
  EXPECT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_TRUE(Globals().FileReadOnly);
  auto* requirement = dynamic_cast<Requirement*>(
      DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, static_cast<int32_t>(fixture_.requirementIds[0])))
          .Get());
  ASSERT_NE(requirement, nullptr) << "the requirement is listed";
  EXPECT_EQ(requirement->GetRequirementID(), "");
  manager_->CloseProject(false);
  EXPECT_TRUE(valdo::testsupport::ReadFile(path) == before) << "the read-only file changed";
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  valdo::win::SetReadOnly(path, false);
}

TEST_P(ProjectOpen, LoginNameIsTheAuthorWithoutUserSecurity) {
  std::string path = NewProject(kSmall);
  manager_->SetAuthor("writer");
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_EQ(manager_->GetLoginUserName(), "writer");
}

VALDO_ON_BOTH_BACKENDS(ProjectOpen);

}  // namespace
}  // namespace tessaly::testing
