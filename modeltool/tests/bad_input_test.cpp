/*
 * Opens missing, foreign, damaged and read-only projects through a repository and checks that the
 * failing calls say why and leave the disk as it was. The table-driven tests take one row per
 * test, build the files in a fresh sandbox folder, record their content, try the open, release the
 * repository and compare again. Two later tests let the open succeed and check that the writes are
 * refused instead. The record must be taken after the files are prepared and before the open, or
 * the comparison proves nothing.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include "modeltool/storage/database.h"
#include "damaged_files.h"
#include "modeltool/storage/fixture.h"
#include "repository_fixture.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {
namespace {

// One row of the open cases. The name becomes the end of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct OpenCase {
  const char* name;
  const char* projectString;  // "%d" stands for the test folder
  const char* expected;       // a piece of the last error
};

class OpenFailure : public ::testing::TestWithParam<OpenCase> {};

// Every case gets the whole set of files, though it opens one at most, so a refused open that
// touches a neighbouring file is noticed too.
TEST_P(OpenFailure, AnswersFalseWithAClearText) {
  const OpenCase& c = GetParam();
  std::string folder = testsupport::NewFolder("open").string();
  testsupport::WriteFile(folder + "/text.qtl", "plain text\n");
  { storage::Database db(folder + "/empty.qtl", storage::Database::OpenMode::Create); }
  // SQLite takes a file of zero bytes for a valid empty database, so this case is refused for its
  // missing table and not for its format.
  testsupport::WriteFile(folder + "/zero.qtl", "");
  std::filesystem::create_directory(folder + "/folder.qtl");
  // The content is no real Jet file, and OLD.TLPX is not created at all, yet both cases expect the
  // Jet text: the ending decides, in either letter case, before the file is looked for.
  testsupport::WriteFile(folder + "/old.tlp", "jet");
  // Maps each path below the folder to its content, so a new, removed or altered file makes two
  // snapshots differ. Folders have no content to read and get a marker.
  auto snapshot = [&folder] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      files[entry.path().string()] = entry.is_directory() ? "<folder>" : testsupport::ReadFile(entry.path());
    return files;
  };
  const auto before = snapshot();
  std::string s = c.projectString;
  // Only the first "%d" is replaced. The server strings and the empty string have none and pass
  // unchanged.
  if (size_t at = s.find("%d"); at != std::string::npos) s.replace(at, 2, folder);
  auto repo = CreateRepository();
  EXPECT_FALSE(repo->OpenFile(s));
  EXPECT_NE(repo->GetLastError().find(c.expected), std::string::npos) << repo->GetLastError();
  EXPECT_EQ(repo->get_ConnectionString(), "");
  EXPECT_THROW(repo->SQLQuery("select 1"), com::Error);
  // The repository goes before the second snapshot, so that whatever its release writes is
  // compared as well.
  repo.Reset();
  EXPECT_TRUE(snapshot() == before) << "a refused open writes nothing, creates nothing";
}

// The expected texts are pieces found by a substring search. Three of the server rows each lack
// one item: first Connect= itself, then Provider= inside it, then Database=.
const OpenCase kOpenCases[] = {
    {"missing_file", "%d/missing.qtl", "does not exist"},
    {"not_sqlite", "%d/text.qtl", "not an SQLite database"},
    {"sqlite_without_schema", "%d/empty.qtl", "not a project file"},
    {"empty_file", "%d/zero.qtl", "is not a project file (the table t_package is missing)."},
    {"folder", "%d/folder.qtl", "is a folder, not a project file"},
    {"jet_file", "%d/old.tlp", "Jet project files (.tlp, .tlpx) cannot be opened here"},
    {"jet_file_upper_case", "%d/OLD.TLPX", "cannot be opened here"},
    {"other_server_kind", "Repo --- DBType=1;Connect=Provider=SQLOLEDB;Data Source=srv;Database=d;",
     "the provider \"SQLOLEDB\" (item \"Provider=\") is not PostgreSQL"},
    {"server_without_connect", "Repo --- DBType=4;Data Source=srv;", "has no item \"Connect=\""},
    {"server_without_provider", "Repo --- DBType=4;Connect=Data Source=srv;Database=d;",
     "names no provider (item \"Provider=\")"},
    {"server_without_database", "Repo --- DBType=4;Connect=Provider=PostgreSQL OLE DB Provider;Data Source=srv;",
     "names no database (item \"Database=\")"},
    {"empty_string", "", "No project file was given."},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailure, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One page of an index overwritten with zeros, as a failed disk or copy leaves it: the open
// refuses the file by name and writes nothing.
TEST(CorruptFile, ADamagedIndexPageIsRefusedAtTheOpen) {
  std::string path = testsupport::NewFolder("corrupt").string() + "/project.qtl";
  storage::BuildFixture(path, {.packages = 2, .requirements = 40, .tagsPerRequirement = 4, .relations = 10,
                               .historyPerRequirement = 0});
  // Both numbers come from the file itself, so the test does not depend on a fixed page size or
  // layout.
  int64_t page = 0, pageSize = 0;
  {
    storage::Database db(path, storage::Database::OpenMode::Existing);
    // A table can have several indexes; the descending order picks the one whose root page lies
    // furthest back in the file.
    auto st = db.prepare("select rootpage from sqlite_master where type = 'index' and tbl_name = 't_objectproperties' "
                         "order by rootpage desc limit 1", false);
    ASSERT_TRUE(st.step());
    page = st.int64(0);
    auto size = db.prepare("pragma page_size", false);
    ASSERT_TRUE(size.step());
    pageSize = size.int64(0);
  }
  {
    // Opening with both in and out keeps the content; out alone would truncate the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite counts pages from 1: page 5 with pages of 4096 bytes starts at 4 * 4096 = 16384.
    file.seekp((page - 1) * pageSize);
    std::string zeros(static_cast<size_t>(pageSize), '\0');
    file.write(zeros.data(), pageSize);
  }
  std::string before = testsupport::ReadFile(path);
  auto repo = CreateRepository();
  EXPECT_FALSE(repo->OpenFile(path));
  EXPECT_NE(repo->GetLastError().find("The project file \"" + path + "\" is damaged"), std::string::npos)
      << repo->GetLastError();
  EXPECT_EQ(repo->get_ConnectionString(), "");
  EXPECT_THROW(repo->Execute("update t_object set Name = 'x'"), com::Error);
  EXPECT_TRUE(testsupport::ReadFile(path) == before) << "nothing written";
}

// The parameter's name selects the damage, and its reason is the text that the refusal has to
// contain.
class CorruptProject : public ::testing::TestWithParam<DamageCase> {};

// Each damaged file is refused with its reason, before anything is written: the close of a
// refused open folded a stray journal into a sound file and removed it, damaging it for good.
TEST_P(CorruptProject, IsRefusedWithItsReasonAndLeftAsItWasFound) {
  const DamageCase& c = GetParam();
  const std::string sound = (testsupport::NewFolder("damaged") / "project.qtlx").string();
  storage::BuildFixture(sound, {.packages = 2, .requirements = 40, .tagsPerRequirement = 4, .relations = 10,
                                .historyPerRequirement = 1});
  const std::string path = Damage(c.name, sound);
  const auto before = FileAndJournal(path);
  auto repo = CreateRepository();
  // The explicit async policy is needed: a deferred task would not start by itself, and wait_for
  // would never report it ready.
  auto open = std::async(std::launch::async, [&] { return repo->OpenFile(path); });
  // Only a guard against a hang: a writer lets an open that waits on a pipe go on.
  if (open.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // The failure is recorded without leaving the test, because the open must still be released:
    // get() below, and the future's destructor too, would otherwise wait for it without end.
    ADD_FAILURE() << "the open waits";
    ::close(::open(path.c_str(), O_WRONLY));
  }
  EXPECT_FALSE(open.get());
  EXPECT_NE(repo->GetLastError().find(c.reason), std::string::npos) << repo->GetLastError();
  EXPECT_EQ(repo->get_ConnectionString(), "");
  repo.Reset();
  EXPECT_TRUE(FileAndJournal(path) == before) << "the file or its journal changed";
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptProject, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The damage comes after the open, from outside: the first write that meets it and every later
// one are refused, and nothing of them reaches the file.
TEST(CorruptWrite, IntoAFileDamagedAfterTheOpenIsRefusedAndNothingIsWritten) {
  const std::string path = (testsupport::NewFolder("damaged") / "project.qtlx").string();
  const storage::FixtureProject fixture = storage::BuildFixture(
      path, {.packages = 2, .requirements = 10, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(path)) << repo->GetLastError();
  auto first = repo->GetElementByID(static_cast<int32_t>(fixture.requirementIds.at(0)));
  auto second = repo->GetElementByID(static_cast<int32_t>(fixture.requirementIds.at(1)));
  // Read while the file is still sound, to compare with what the project holds at the end.
  const std::string name = first->get_Name();
  Damage("broken_index", path);
  const auto before = FileAndJournal(path);

  // The setter changes only the object in memory; the write, and so the error, comes with Update.
  first->put_Name("changed");
  EXPECT_THROW(first->Update(), com::Error);
  EXPECT_EQ(first->GetLastError(),
            "The project file is damaged (database disk image is malformed); it was left as it is.");
  // A write the damage does not touch is refused as well.
  second->put_Notes("changed");
  EXPECT_THROW(second->Update(), com::Error);
  EXPECT_NE(second->GetLastError().find("The project file is damaged ("), std::string::npos) << second->GetLastError();
  EXPECT_THROW(repo->Execute("update t_package set Notes = 'x'"), com::Error);
  EXPECT_TRUE(FileAndJournal(path) == before) << "something was written";
  // Reading still works after the refused writes and gives the name from before.
  EXPECT_EQ(repo->GetElementByID(first->get_ElementID())->get_Name(), name);
}

TEST(OpenTest, RootItemAfterThePathIsNotPartOfThePath) {
  std::string path = NewBaseProject("rootitem");
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(path + ";DorvaneRoot={12345678-1234-1234-1234-123456789012}"))
      << repo->GetLastError();
  EXPECT_EQ(repo->get_ConnectionString(), path);
}

TEST(OpenTest, ReadOnlyFileOpensAndEveryWriteFailsWithoutChangingIt) {
  std::string path = NewBaseProject("readonly");
  {
    // The writer puts one element into the project and is released at the end of the block, before
    // the file becomes read-only.
    auto writer = CreateRepository();
    ASSERT_TRUE(writer->OpenFile(path));
    auto model = writer->get_Models()->GetAt(0).As<IPackage>();
    auto e = model->get_Elements()->AddNew("R", "Requirement").As<IElement>();
    e->Update();
  }
  MakeReadOnly(path);
  std::string before = testsupport::ReadFile(path);
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(path)) << repo->GetLastError();
  auto model = repo->get_Models()->GetAt(0).As<IPackage>();
  auto element = model->get_Elements()->GetAt(0).As<IElement>();

  element->put_Name("changed");
  EXPECT_THROW(element->Update(), com::Error);
  EXPECT_NE(element->GetLastError().find("read-only"), std::string::npos) << element->GetLastError();
  // Unlike put_Name, put_Locked writes at once, so it raises without an Update.
  EXPECT_THROW(element->put_Locked(true), com::Error);
  EXPECT_THROW(repo->Execute("delete from t_object"), com::Error);
  EXPECT_NE(repo->GetLastError().find("read-only"), std::string::npos) << repo->GetLastError();
  auto pkg = model->get_Packages()->AddNew("P", "Package").As<IPackage>();
  EXPECT_THROW(pkg->Update(), com::Error);
  EXPECT_THROW(model->get_Elements()->DeleteAt(0, false), com::Error);
  // The refused deletes left the element in place: it is still found by its ID and has its old
  // name.
  EXPECT_EQ(element->get_ElementID(), repo->GetElementByID(element->get_ElementID())->get_ElementID());
  EXPECT_EQ(repo->GetElementByID(element->get_ElementID())->get_Name(), "R");
  EXPECT_EQ(testsupport::ReadFile(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

TEST_P(RepositoryTest, SavingAnElementThatWasDeletedMeanwhileRaises) {
  auto e = AddElement(Model(), "R");
  // The row is removed by SQL, so the object e is not told about it.
  repo_->Execute("delete from t_object where Object_ID = " + std::to_string(e->get_ElementID()));
  e->put_Name("again");
  EXPECT_THROW(e->Update(), com::Error);
  EXPECT_EQ(e->GetLastError(), "The object no longer exists in the project.");
  // A count of 0 shows that Update did not insert the row again.
  EXPECT_EQ(Body(Query("select count(*) as n from t_object")),
            "<Result><Data><Row><n>0</n></Row></Data></Result>");
  EXPECT_EQ(e->get_Name(), "again") << "the object keeps its unsaved change";
}

}  // namespace
}  // namespace valdo::modeltool::testing
